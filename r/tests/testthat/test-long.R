# from_long(): long rows into the yearly frame, by the readers' rules.

monthly <- function(stores = c("north", "south"), months = 36L) {
  dates <- seq(as.Date("2018-01-01"), by = "month", length.out = months)
  do.call(rbind, lapply(seq_along(stores), function(k)
    data.frame(store = stores[k], month = dates, sales = 100 * k + seq_len(months) %% 12 * 7,
               stringsAsFactors = FALSE)))
}

test_that("long rows in any order make the years a dated file makes", {
  long <- monthly()
  got <- from_long(long[sample(nrow(long)), ], series = "store", date = "month", value = "sales")
  expect_s3_class(got, "gini_years")
  expect_identical(got$series, rep(c("north", "south"), each = 3L))
  expect_identical(got$year, rep(c("2018", "2019", "2020"), 2L))
  path <- tempfile(fileext = ".csv")
  wide <- data.frame(date = format(long$month[long$store == "north"], "%Y-%m"),
                     north = long$sales[long$store == "north"], south = long$sales[long$store == "south"])
  utils::write.csv(wide, path, row.names = FALSE)
  read <- read_seasonal(path)
  # A dated file hands its series' years on interleaved; from_long() series by series.
  read <- read[order(read$series, read$start_year, method = "radix"), ]
  rownames(read) <- NULL
  expect_identical(unclass(got[month_columns()]), unclass(read[month_columns()]))
})

date_kinds <- list(
  "Date" = function(d) d,
  "POSIXct" = function(d) as.POSIXct(paste(d, "12:00"), tz = "UTC"),
  "YYYY-MM text" = function(d) format(d, "%Y-%m"),
  "YYYY-MM-DD text" = function(d) format(d, "%Y-%m-%d")
)

for (kind in names(date_kinds)) {
  test_that(paste("from_long() reads dates as", kind), {
    long <- monthly()
    long$month <- date_kinds[[kind]](long$month)
    expect_identical(from_long(long, "store", "month", "sales"), from_long(monthly(), "store", "month", "sales"))
  })
}

test_that("factor series keep their levels' order", {
  long <- monthly()
  long$store <- factor(long$store, levels = c("south", "north"))
  got <- from_long(long, "store", "month", "sales")
  expect_identical(levels(got$series), c("south", "north"))
  expect_identical(as.character(got$series), rep(c("south", "north"), each = 3L))
})

test_that("a missing month is a gap with the readers' note, and report() keeps it", {
  long <- monthly(stores = "north")
  long <- long[long$month != as.Date("2019-03-01"), ]
  got <- from_long(long, "store", "month", "sales")
  expect_identical(got$note, c("", "missing: MAR", ""))
  expect_identical(report(got)$note[2L], "missing: MAR")
})

test_that("days add up to months with aggregate, and a missing day leaves the month out", {
  days <- seq(as.Date("2019-01-01"), as.Date("2019-12-31"), by = "day")
  long <- data.frame(store = "north", day = rep(days, 2L), sales = c(seq_along(days), seq_along(days) * 2))
  got <- from_long(long[sample(nrow(long)), ], "store", "day", "sales", aggregate = "sum")
  expected <- tapply(long$sales, format(long$day, "%m"), sum)
  expect_identical(unname(unlist(got[month_columns()])), unname(as.double(expected)))
  mean <- from_long(long, "store", "day", "sales", aggregate = "mean")
  expect_identical(unname(unlist(mean[month_columns()])),
                   unname(as.double(tapply(long$sales, format(long$day, "%m"), sum) /
                                      tapply(long$sales, format(long$day, "%m"), length))))
  short <- from_long(long[long$day != as.Date("2019-03-03"), ], "store", "day", "sales", aggregate = "sum")
  expect_identical(short$note, "missing: MAR")
})

bad_long <- list(
  "the same month twice" = list(function(d) rbind(d, d[1L, ]), "rows 1 and 73 both hold 2018-01"),
  "a column it lacks" = list(function(d) d[c("store", "month")], "no column"),
  "text values" = list(function(d) transform(d, sales = as.character(sales)), "must hold numbers"),
  "an infinite value" = list(function(d) { d$sales[2L] <- Inf; d }, "row 2 holds Inf"),
  "a date that is no date" = list(function(d) transform(d, month = format(month, "%d/%m/%Y")), "not a date"),
  "no date" = list(function(d) { d$month[3L] <- NA; d }, "row 3 has no date"),
  "no series" = list(function(d) { d$store[4L] <- NA; d }, "row 4 names no series"),
  "a month 13" = list(function(d) transform(d, month = "2019-13"), "not a date")
)

for (case in names(bad_long)) {
  test_that(paste("from_long() refuses with an R condition:", case), {
    expect_error(from_long(bad_long[[case]][[1L]](monthly()), "store", "month", "sales"),
                 bad_long[[case]][[2L]], class = "gini_error")
  })
}

test_that("from_long() refuses a season start and an aggregation the readers refuse", {
  expect_error(from_long(monthly(), "store", "month", "sales", season_start = 13), "season-start",
               class = "gini_error")
  expect_error(from_long(monthly(), "store", "month", "sales", aggregate = "median"), "aggregate",
               class = "gini_error")
  expect_error(from_long(monthly(), "store", "month", "sales", max_gap_years = -1), "max-gap-years",
               class = "gini_error")
})
