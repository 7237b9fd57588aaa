# What the tests share: where gini-report and the fixtures are (CTest sets GINI_REPORT and
# GINI_TEST_DATA; without them the comparisons are skipped), and gini-report's CSV read back.

# CTest sets GINI_R_STRICT too: there a comparison that cannot run fails instead of being skipped.
skip_or_fail <- function(why) {
  if (identical(Sys.getenv("GINI_R_STRICT"), "1")) stop(why, call. = FALSE)
  skip(why)
}

gini_report <- function() {
  path <- Sys.getenv("GINI_REPORT")
  if (!nzchar(path) || !file.exists(path)) skip_or_fail("GINI_REPORT does not name the built gini-report")
  path
}

inputs <- function(name) {
  folder <- Sys.getenv("GINI_TEST_DATA")
  if (!nzchar(folder)) skip_or_fail("GINI_TEST_DATA does not name the project's tests/data")
  file.path(folder, "inputs", name)
}

sample_file <- function(name) system.file("extdata", name, package = "giniseasonality")

# read_seasonal()'s options as gini-report's command line.
command_line <- function(options) {
  args <- character()
  for (name in names(options)) {
    flag <- paste0("--", gsub("_", "-", name, fixed = TRUE))
    value <- options[[name]]
    args <- c(args, if (isTRUE(value)) flag else c(flag, paste(value, collapse = ",")))
  }
  args
}

run_report <- function(args) {
  suppressWarnings(system2(gini_report(), shQuote(args), stdout = TRUE, stderr = TRUE,
                           env = "QT_QPA_PLATFORM=offscreen"))
}

# gini-report's CSV rows as text, every field as written ("" for an empty one).
report_csv <- function(...) {
  out <- suppressWarnings(system2(gini_report(), shQuote(c(...)), stdout = TRUE, stderr = FALSE,
                                  env = "QT_QPA_PLATFORM=offscreen"))
  if (!is.null(attr(out, "status"))) stop("gini-report failed: ", paste(c(...), collapse = " "))
  utils::read.csv(text = out, colClasses = "character", na.strings = character(), check.names = FALSE,
                  encoding = "UTF-8")
}

# Bit for bit: the same doubles, -0 apart from 0, NA where the CSV field is empty.
expect_same_numbers <- function(got, field, label) {
  expected <- giniseasonality:::csv_doubles(field)
  got <- unname(as.double(got))
  bits <- function(x) ifelse(is.na(x), "NA", sprintf("%a", x))
  differ <- which(bits(got) != bits(expected))
  expect(length(got) == length(expected) && !length(differ),
         sprintf("%s: row %d is %s, gini-report wrote %s", label, differ[1L], bits(got)[differ[1L]],
                 field[differ[1L]]))
}

expect_same_texts <- function(got, field, label) {
  got <- as.character(got)
  got[is.na(got)] <- ""
  expect_identical(got, field, label = label)
}
