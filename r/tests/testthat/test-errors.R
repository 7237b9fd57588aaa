# Bad input gives an R condition carrying the reader's message, never a crash of the session.

errors <- list(
  "the same month twice" = list("duplicate-month.csv", list(), "duplicate-month\\.csv: lines 3 and 5 both hold 1950-02"),
  "text in a number column" = list("text-cell.csv", list(), 'text-cell\\.csv: line 3, column "sales": "1x3"'),
  "a series the file lacks" = list("nights-semicolon.csv", list(series = "Tromso"), "Tromso"),
  "a date column the file lacks" = list("nights-semicolon.csv", list(date_column = "when"), "when"),
  "no such file" = list("no-such-file.csv", list(), "no-such-file\\.csv"),
  "a long file's value column it lacks" = list("airpassengers-dated.csv", list(input = "long", value_column = "nope"), "nope"),
  "a dated file read as SDMX-CSV" = list("airpassengers-dated.csv", list(input = "sdmx"), "has no TIME_PERIOD column"),
  "a dated file read as Eurostat's" = list("airpassengers-dated.csv", list(input = "eurostat"), "is not a Eurostat heading")
)

for (case in names(errors)) {
  test_that(paste("a fault in the file is gini-report's message:", case), {
    path <- inputs(errors[[case]][[1L]])
    options <- errors[[case]][[2L]]
    raised <- expect_error(suppressWarnings(do.call(read_seasonal, c(list(path), options))),
                           errors[[case]][[3L]], class = "gini_error")
    stderr <- run_report(c("--csv", command_line(options), path))
    expect_identical(attr(stderr, "status"), 1L)
    expect_true(any(grepl(conditionMessage(raised), stderr, fixed = TRUE)))
  })
}

# Option values taken or refused alike by read_seasonal() and the command line: one function parses
# them for both.
option_values <- list(
  "decimal comma" = list(decimal = ","),
  "decimal semicolon" = list(decimal = ";"),
  "no grouping" = list(thousands = "none"),
  "no-break space" = list(thousands = "\u00a0"),
  "comma twice" = list(decimal_comma = TRUE, thousands = ","),
  "decimal point against comma" = list(decimal_comma = TRUE, decimal = "."),
  "skip 0" = list(skip = 0),
  "skip a fraction" = list(skip = 1.5),
  "skip a word" = list(skip = "two"),
  "max gap 0" = list(max_gap_years = 0L),
  "max gap a fraction" = list(max_gap_years = 2.5),
  "aggregate median" = list(aggregate = "median"),
  "min days without aggregate" = list(min_days = 20),
  "min days 32" = list(aggregate = "sum", min_days = 32),
  "encoding klingon" = list(encoding = "klingon"),
  "date format %Q" = list(date_format = "%Q"),
  "layout xml" = list(input = "xml"),
  "season 13" = list(season_start = 13),
  "no value column" = list(value_column = ""),
  "a series by name" = list(series = "VALUE"),
  "two years" = list(years = 2)
)

for (case in names(option_values)) {
  test_that(paste("read_seasonal() and the command line take the same option values:", case), {
    path <- inputs("airpassengers-dated.csv")
    options <- option_values[[case]]
    out <- run_report(c("--csv", command_line(options), path))
    refused <- !is.null(attr(out, "status"))
    got <- tryCatch(do.call(read_seasonal, c(list(path), options)), gini_error = function(e) e)
    if (inherits(got, "gini_error")) {
      expect_true(refused, label = paste("the command line refuses", case))
      expect_true(any(grepl(conditionMessage(got), out, fixed = TRUE)))
    } else {
      expect_false(refused, label = paste("the command line takes", case))
    }
  })
}

bad_years <- list(
  "a vector" = list(1:12, "12 months"),
  "eleven columns" = list(matrix(1, 2, 11), "2 x 11"),
  "text" = list(matrix("a", 1, 12), "numbers"),
  "a frame with a text column" = list(data.frame(matrix(1, 1, 11), x = "a"), "numbers"),
  "a list" = list(list(1, 2), "matrix")
)

for (case in names(bad_years)) {
  test_that(paste("analyse() refuses what is not years of twelve months:", case), {
    expect_error(analyse(bad_years[[case]][[1L]]), bad_years[[case]][[2L]], class = "gini_error")
  })
}

test_that("analyse() refuses a first month outside 1 to 12", {
  for (month in list(0, 13, 1.5, NA, "1", c(1, 2)))
    expect_error(analyse(matrix(1, 1, 12), first_month = month), "first_month", class = "gini_error")
})

test_that("report() and summary_seasonal() refuse a frame that is not a yearly frame", {
  expect_error(report(data.frame(x = 1)), "no series", class = "gini_error")
  expect_error(summary_seasonal(mtcars), "yearly frame", class = "gini_error")
})

test_that("html_report() names gini-report when it is not found", {
  expect_error(html_report(read_seasonal(sample_file("airpassengers.csv")), tempfile(),
                           program = "no-such-gini-report"),
               "gini-report", class = "gini_report_not_found")
})
