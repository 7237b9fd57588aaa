# read_seasonal(), report() and summary_seasonal() against gini-report on a file of every layout,
# bit for bit, with the options gini-report is given for it.

reads <- list(
  "dated" = list("airpassengers-dated.csv", list()),
  "dated from October" = list("airpassengers-dated.csv", list(season_start = 10)),
  "semicolons and flags" = list("nights-semicolon.csv", list()),
  "one series of two" = list("nights-semicolon.csv", list(series = "Bergen")),
  "series column" = list("series-column.csv", list(decimal_comma = TRUE)),
  "shuffled rows" = list("shuffled.csv", list()),
  "store opened in April" = list("stores-april.csv", list()),
  "two tables with a gap" = list("two-tables.csv", list()),
  "yearbook table" = list("yearbook-table.csv", list()),
  "first two years" = list("airpassengers-dated.csv", list(years = 2)),
  "marks stated" = list("nights-semicolon.csv", list(decimal = ",", thousands = ".")),
  "SDMX-CSV with flags" = list("nights-sdmx.csv", list()),
  "SDMX-CSV chosen, one series" = list("nights-sdmx.csv", list(input = "sdmx", series = "NR / FOR / AT")),
  "Eurostat TSV with flags" = list("nights-eurostat.tsv", list(input = "eurostat"))
)

read_quietly <- function(path, options) suppressWarnings(do.call(read_seasonal, c(list(path), options)))

text_columns <- c("series", "year", "lowest", "highest", "note")

for (case in names(reads)) {
  test_that(paste("report() of read_seasonal() is gini-report --csv --indices:", case), {
    path <- inputs(reads[[case]][[1L]])
    options <- reads[[case]][[2L]]
    rows <- report_csv("--csv", "--indices", command_line(options), path)
    got <- report(read_quietly(path, options))
    expect_gt(nrow(rows), 0L)
    expect_identical(names(got), names(rows))
    for (column in names(rows)) {
      if (column %in% text_columns) expect_same_texts(got[[column]], rows[[column]], column)
      else expect_same_numbers(got[[column]], rows[[column]], column)
    }
  })

  test_that(paste("summary_seasonal() is gini-report --csv --summary:", case), {
    path <- inputs(reads[[case]][[1L]])
    options <- reads[[case]][[2L]]
    rows <- report_csv("--csv", "--summary", command_line(options), path)
    got <- summary_seasonal(read_quietly(path, options))
    expect_same_texts(got$series, rows$series, "series")
    expect_identical(got$years_analysed, as.integer(rows$years_analysed))
    expect_identical(got$years_skipped, as.integer(rows$years_skipped))
    texts <- c("trend_verdict", "season_verdict", "regime", "peak_month", "note")
    numbers <- setdiff(intersect(names(got), names(rows)), c("series", "years_analysed", "years_skipped", texts))
    expect_true(all(c("sen_slope", "mann_kendall_p", "kendall_w", "profile_jan", "walsh_lawler") %in% numbers))
    for (column in numbers) expect_same_numbers(got[[column]], rows[[column]], column)
    for (column in texts) expect_same_texts(got[[column]], rows[[column]], column)
  })

  test_that(paste("sniff() states what read_seasonal() decides:", case), {
    path <- inputs(reads[[case]][[1L]])
    options <- reads[[case]][[2L]]
    stated <- suppressWarnings(do.call(sniff, c(list(path), options)))
    expect_true("input" %in% names(stated))
    if (length(options)) expect_identical(stated[names(options)], options)
    expect_identical(read_quietly(path, stated), read_quietly(path, options))
  })
}

test_that("analyse() of a plain file's years is gini-report --csv --indices", {
  for (name in c("airpassengers.csv", "ukdriverdeaths.csv")) {
    path <- sample_file(name)
    rows <- report_csv("--csv", "--indices", path)
    years <- read_seasonal(path)
    got <- analyse(as.matrix(years[month_columns()]))
    expect_identical(names(got), setdiff(names(rows), "year"))
    for (column in names(got)) {
      if (column %in% text_columns) expect_same_texts(got[[column]], rows[[column]], column)
      else expect_same_numbers(got[[column]], rows[[column]], column)
    }
  }
})

test_that("a gap year has NA months and the reader's note", {
  years <- read_seasonal(inputs("stores-april.csv"))
  harbour <- years[years$series == "Harbour", ][1L, ]
  expect_identical(harbour$note, "not covered: JAN\u2013MAR")
  expect_true(all(is.na(unlist(harbour[month_columns()]))))
  oslo <- read_seasonal(inputs("two-tables.csv"))
  expect_identical(oslo$note[oslo$series == "Oslo" & oslo$year == "2020"], "missing: MAR")
})

test_that("a season's label, start year and first month", {
  first <- read_seasonal(inputs("airpassengers-dated.csv"), season_start = 10)[1L, ]
  expect_identical(first$year, "1948/49")
  expect_identical(first$start_year, 1948L)
  expect_identical(first$first_month, 10L)
  expect_match(first$note, "^not covered: OCT")
})

test_that("a notice of the readers is a warning of class gini_notice", {
  expect_warning(read_seasonal(inputs("nights-semicolon.csv")), "Flag note", class = "gini_notice")
})

test_that("a spreadsheet's byte-order mark and CRLF", {
  path <- tempfile(fileext = ".csv")
  writeBin(c(as.raw(c(0xef, 0xbb, 0xbf)),
             charToRaw(paste0("DATE,sales\r\n", paste0(sprintf("2020-%02d,%d\r\n", 1:12, 1:12), collapse = "")))),
           path)
  got <- read_seasonal(path)
  expect_identical(got$series, "sales")
  expect_identical(unname(unlist(got[month_columns()])), as.double(1:12))
})
