year_frame <- function(data) {
  columns <- list(series = data$series_names[data$series + 1L], year = data$year,
                  start_year = data$start_year, first_month = data$first_month)
  columns[month_columns()] <- data$months
  columns$note <- data$note
  structure(columns, class = c("gini_years", "data.frame"),
            row.names = .set_row_names(length(data$year)))
}

# read_seasonal()'s reader options as a named list, NULL for those not given.
reader_options <- function(input, series, date_column, season_start, decimal_comma, years, decimal,
                           thousands, encoding, skip, date_format, aggregate, min_days, id_columns,
                           value_column, max_gap_years) {
  options <- list(input = input, series = series, date_column = date_column,
                  season_start = season_start, decimal_comma = decimal_comma, years = years,
                  decimal = decimal, thousands = thousands, encoding = encoding, skip = skip,
                  date_format = date_format, aggregate = aggregate, min_days = min_days,
                  id_columns = id_columns, value_column = value_column,
                  max_gap_years = max_gap_years)
  options[!vapply(options, is.null, logical(1))]
}

file_path <- function(path) {
  if (!is.character(path) || length(path) != 1L || is.na(path))
    stop(gini_error("path must be the name of one data file", sys.call(-1L)))
  enc2native(path.expand(path))
}

read_seasonal <- function(path, input = NULL, series = NULL, date_column = NULL, season_start = 1,
                          decimal_comma = FALSE, years = NULL, decimal = NULL, thousands = NULL,
                          encoding = NULL, skip = NULL, date_format = NULL, aggregate = NULL,
                          min_days = NULL, id_columns = NULL, value_column = NULL,
                          max_gap_years = NULL) {
  options <- reader_options(input, series, date_column, season_start, decimal_comma, years, decimal,
                            thousands, encoding, skip, date_format, aggregate, min_days, id_columns,
                            value_column, max_gap_years)
  data <- gini_call(C_gini_read, file_path(path), options)
  for (notice in data$notices) gini_notice(notice, sys.call())
  year_frame(data)
}

sniff <- function(path, ...) {
  given <- list(...)
  known <- setdiff(names(formals(read_seasonal)), "path")
  unknown <- setdiff(names(given), known)
  if (length(given) && (is.null(names(given)) || any(names(given) == "") || length(unknown)))
    stop(gini_error(sprintf("sniff() takes read_seasonal()'s options by name (%s), not %s",
                            paste(known, collapse = ", "),
                            paste(if (length(unknown)) unknown else "unnamed values", collapse = ", ")),
                    sys.call()))
  plan <- gini_call(C_gini_sniff, file_path(path), given[!vapply(given, is.null, logical(1))])
  utils::modifyList(given, plan)
}
