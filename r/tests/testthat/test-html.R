# html_report(): the page gini-report --html writes, from a yearly frame or from a data file.

test_that("html_report() writes gini-report's page of a yearly frame", {
  program <- gini_report()
  years <- read_seasonal(inputs("two-tables.csv"))
  page <- tempfile(fileext = ".html")
  expect_identical(html_report(years, page, program = program), page)
  text <- paste(readLines(page, encoding = "UTF-8", warn = FALSE), collapse = "\n")
  expect_match(text, "<svg")
  expect_match(text, "Oslo", fixed = TRUE)
  expect_match(text, "Bergen", fixed = TRUE)
})

test_that("html_report() hands a data file and its options to gini-report", {
  program <- gini_report()
  page <- tempfile(fileext = ".html")
  html_report(inputs("nights-semicolon.csv"), page, series = "Bergen", program = program)
  text <- paste(readLines(page, encoding = "UTF-8", warn = FALSE), collapse = "\n")
  expect_match(text, "Bergen", fixed = TRUE)
  expect_error(html_report(inputs("text-cell.csv"), tempfile(fileext = ".html"), program = program),
               'text-cell\\.csv: line 3, column "sales": "1x3"', class = "gini_error")
})

test_that("html_report() finds gini-report by the option and the environment variable", {
  program <- gini_report()
  years <- read_seasonal(sample_file("airpassengers.csv"))
  page <- tempfile(fileext = ".html")
  old <- options(giniseasonality.gini_report = program)
  on.exit(options(old), add = TRUE)
  expect_true(file.exists(html_report(years, page, unnamed = "passengers")))
  options(giniseasonality.gini_report = NULL)
  old_env <- Sys.getenv("GINI_REPORT")
  Sys.setenv(GINI_REPORT = "/no/such/gini-report")
  on.exit(Sys.setenv(GINI_REPORT = old_env), add = TRUE)
  expect_error(html_report(years, tempfile()), "no/such/gini-report", class = "gini_report_not_found")
})
