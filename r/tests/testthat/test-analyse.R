# analyse(): years as rows of twelve months, of any numeric type.

air <- function() as.matrix(read_seasonal(sample_file("airpassengers.csv"))[month_columns()])

test_that("analyse() gives the CSV's columns, one row a year", {
  got <- analyse(air())
  expect_s3_class(got, "data.frame")
  expect_identical(names(got), c("total", "gini", paste0("cum", 1:12), "lowest", "highest", index_names(), "note"))
  expect_identical(nrow(got), 12L)
  expect_identical(names(analyse(air(), indices = FALSE)),
                   c("total", "gini", paste0("cum", 1:12), "lowest", "highest", "note"))
})

numeric_kinds <- list(
  "integer matrix" = function(x) { storage.mode(x) <- "integer"; x },
  "data frame" = function(x) as.data.frame(x),
  "data frame of integers" = function(x) { storage.mode(x) <- "integer"; as.data.frame(x) },
  "transposed twice" = function(x) t(t(x))
)

for (kind in names(numeric_kinds)) {
  test_that(paste("analyse() takes any numeric type:", kind), {
    expect_identical(analyse(numeric_kinds[[kind]](air())), analyse(air()))
  })
}

test_that("a year with an NA month is not analysed and says which months", {
  values <- air()[1:2, ]
  values[2L, c(3L, 4L)] <- NA
  got <- analyse(values)
  expect_identical(got$note, c("", "missing: MAR, APR"))
  expect_true(is.na(got$gini[2L]) && is.na(got$lowest[2L]))
  expect_identical(analyse(values, first_month = 10)$note[2L], "missing: DEC, JAN")
})

test_that("first_month turns the season's months into calendar months", {
  got <- analyse(air()[1L, , drop = FALSE], first_month = 7)
  plain <- analyse(air()[1L, , drop = FALSE])
  expect_identical(got$gini, plain$gini)
  expect_false(identical(got$lowest, plain$lowest))
})

test_that("no year gives no row", {
  got <- analyse(matrix(numeric(), 0L, 12L))
  expect_identical(nrow(got), 0L)
  expect_identical(names(got), names(analyse(air())))
})

test_that("a year of zeros has no Gini coefficient, and never NaN", {
  got <- analyse(matrix(0, 1L, 12L))
  expect_true(is.na(got$gini))
  expect_false(any(is.nan(unlist(got[vapply(got, is.numeric, logical(1))]))))
})

test_that("report() and summary_seasonal() of a frame without a year", {
  none <- read_seasonal(sample_file("airpassengers.csv"))[0L, ]
  expect_identical(nrow(report(none)), 0L)
  expect_identical(names(report(none)), c("series", "year", names(analyse(air()))))
  expect_identical(nrow(summary_seasonal(none)), 0L)
})
