# The gini-report program html_report() runs: the option giniseasonality.gini_report, else the
# environment variable GINI_REPORT, else gini-report on the PATH.
gini_report_program <- function(program, call) {
  found <- if (grepl("/", program, fixed = TRUE)) {
    if (file.exists(program) && file.access(program, 1L) == 0L) program else ""
  } else {
    unname(Sys.which(program))
  }
  if (!nzchar(found))
    stop(structure(class = c("gini_report_not_found", "gini_error", "error", "condition"),
                   list(message = paste0(
                     "html_report() runs the gini-report program, which draws the page, and \"", program,
                     "\" was not found; install gini-report (the gini-coefficient package) or name it with ",
                     "options(giniseasonality.gini_report = \"/path/to/gini-report\") or the environment ",
                     "variable GINI_REPORT"), call = call)))
  found
}

# A yearly frame as a long CSV file gini-report reads: one row a series and month with a value.
write_long <- function(x, file, unnamed) {
  first <- unique(as.integer(x$first_month))
  if (length(first) > 1L)
    stop(gini_error("the years begin in different months; html_report() draws years that begin in one",
                    sys.call(-1L)))
  values <- as.matrix(x[month_columns()])
  offset <- rep(seq_len(12L) - 1L, each = nrow(x)) + first - 1L
  long <- data.frame(series = rep(as.character(x$series), 12L),
                     date = sprintf("%04d-%02d", rep(as.integer(x$start_year), 12L) + offset %/% 12L,
                                    offset %% 12L + 1L),
                     value = as.vector(values), stringsAsFactors = FALSE)
  long$series[is.na(long$series) | long$series == ""] <- unnamed
  long <- long[!is.na(long$value), ]
  long <- long[order(long$series, long$date, method = "radix"), ]
  utils::write.csv(long, file, row.names = FALSE, fileEncoding = "UTF-8")
  c("--input", "long", "--id-columns", "series", "--date-column", "date", "--value-column", "value",
    "--season-start", as.character(if (length(first)) first else 1L))
}

html_report <- function(x, path, ..., unnamed = "series",
                        program = getOption("giniseasonality.gini_report",
                                            Sys.getenv("GINI_REPORT", "gini-report"))) {
  call <- sys.call()
  program <- gini_report_program(program, call)
  if (!is.character(path) || length(path) != 1L || is.na(path))
    stop(gini_error("path must name the page to write", call))
  if (is.character(x) && length(x) == 1L) {
    options <- list(...)
    args <- character()
    for (name in names(options)) {
      value <- options[[name]]
      flag <- paste0("--", gsub("_", "-", name, fixed = TRUE))
      if (is.logical(value)) {
        if (isTRUE(value)) args <- c(args, flag)
      } else if (!is.null(value)) {
        text <- if (length(value) > 1L || name %in% c("series", "id_columns"))
          .Call(C_gini_join_names, as.character(value)) else as.character(value)
        args <- c(args, flag, text)
      }
    }
    args <- c(args, path.expand(x))
  } else {
    check_years(x, call)
    if (...length())
      stop(gini_error("reader options go with a data file, not a yearly frame", call))
    data <- tempfile("giniseasonality-", fileext = ".csv")
    on.exit(unlink(data), add = TRUE)
    args <- c(write_long(x, data, unnamed), data)
  }
  platform <- if (nzchar(Sys.getenv("QT_QPA_PLATFORM"))) character() else "QT_QPA_PLATFORM=offscreen"
  output <- suppressWarnings(system2(program, c("--html", "-o", shQuote(path.expand(path)), shQuote(args)),
                                     stdout = TRUE, stderr = TRUE, env = platform))
  status <- attr(output, "status")
  if (!is.null(status) && status != 0L)
    stop(gini_error(paste(sub("^gini-report: ", "", output), collapse = "\n"), call))
  invisible(path)
}
