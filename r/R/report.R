check_years <- function(x, call) {
  columns <- c("series", "year", "start_year", "first_month", month_columns(), "note")
  missing <- setdiff(columns, names(x))
  if (!is.data.frame(x) || length(missing))
    stop(gini_error(sprintf("x is not a yearly frame of read_seasonal() or from_long(): it has no %s",
                            paste(missing, collapse = ", ")), call))
}

year_values <- function(x) {
  months <- unclass(x)[month_columns()]
  if (!all(vapply(months, function(month) is.numeric(month) || all(is.na(month)), logical(1))))
    stop(gini_error("the months m1 to m12 must hold numbers", sys.call(-1L)))
  matrix(as.double(unlist(months, use.names = FALSE)), length(months[[1L]]), 12L)
}

report <- function(x) {
  check_years(x, sys.call())
  notes <- as.character(x$note)
  notes[is.na(notes)] <- ""
  first <- as.integer(x$first_month)
  out <- gini_call(C_gini_analyse, year_values(x), if (length(first)) first else 1L, notes)
  frame <- analysis_frame(out)
  columns <- c(list(series = x$series, year = as.character(x$year)), unclass(frame))
  structure(columns, class = c("gini_report", "data.frame"),
            row.names = .set_row_names(nrow(x)))
}

series_codes <- function(series) {
  names <- unique(series)
  list(codes = match(series, names) - 1L, names = names)
}

summary_seasonal <- function(x) {
  check_years(x, sys.call())
  codes <- series_codes(x$series)
  columns <- gini_call(C_gini_summarise, codes$codes, as.integer(x$start_year), year_values(x),
                       as.integer(x$first_month), as.character(x$year), length(codes$names))
  for (name in c("years_analysed", "years_skipped")) columns[[name]] <- as.integer(columns[[name]])
  structure(c(list(series = codes$names), columns), class = "data.frame",
            row.names = .set_row_names(length(codes$names)))
}
