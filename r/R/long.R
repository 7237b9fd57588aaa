# The calendar year, month and day of each date: Date and POSIXct as R shows them, text only in
# the unambiguous ISO forms YYYY-MM and YYYY-MM-DD; anything else is the caller's to convert.
date_parts <- function(dates, column, call) {
  if (inherits(dates, "Date") || inherits(dates, "POSIXt")) {
    parts <- as.POSIXlt(dates)
    return(list(year = parts$year + 1900L, month = parts$mon + 1L, day = parts$mday))
  }
  if (is.factor(dates)) dates <- as.character(dates)
  if (is.character(dates)) {
    iso <- regmatches(dates, regexec("^([0-9]{4})-([0-9]{2})(-([0-9]{2}))?$", dates))
    ok <- lengths(iso) > 0L
    parts <- matrix(NA_integer_, length(dates), 3L)
    if (any(ok)) {
      fields <- do.call(rbind, iso[ok])
      parts[ok, ] <- cbind(as.integer(fields[, 2L]), as.integer(fields[, 3L]),
                           ifelse(fields[, 5L] == "", 1L, suppressWarnings(as.integer(fields[, 5L]))))
    }
    bad <- !ok | parts[, 2L] < 1L | parts[, 2L] > 12L | parts[, 3L] < 1L | parts[, 3L] > 31L
    bad[is.na(bad)] <- TRUE
    if (any(bad)) {
      row <- which(bad)[1L]
      stop(gini_error(sprintf("column '%s': row %d holds \"%s\", not a date (Date, POSIXct, or YYYY-MM or YYYY-MM-DD text)",
                              column, row, dates[row]), call))
    }
    return(list(year = parts[, 1L], month = parts[, 2L], day = parts[, 3L]))
  }
  stop(gini_error(sprintf("column '%s' must hold dates (Date, POSIXct, or YYYY-MM or YYYY-MM-DD text), not %s",
                          column, class(dates)[1L]), call))
}

from_long <- function(df, series, date, value, season_start = 1, aggregate = NULL, max_gap_years = NULL) {
  call <- sys.call()
  if (!is.data.frame(df))
    stop(gini_error("df must be a data frame of long rows", call))
  for (column in c(series, date, value)) {
    if (!is.character(column) || length(column) != 1L || !column %in% names(df))
      stop(gini_error(sprintf("the frame has no column %s (it has %s)", deparse(column),
                              paste(names(df), collapse = ", ")), call))
  }
  parts <- date_parts(df[[date]], date, call)
  if (anyNA(parts$year)) {
    stop(gini_error(sprintf("column '%s': row %d has no date", date, which(is.na(parts$year))[1L]), call))
  }
  values <- df[[value]]
  if (!is.numeric(values) || is.factor(values))
    stop(gini_error(sprintf("column '%s' must hold numbers, not %s", value, class(values)[1L]), call))
  values <- as.double(values)
  if (any(is.infinite(values))) {
    row <- which(is.infinite(values))[1L]
    stop(gini_error(sprintf("column '%s': row %d holds %s, which is not a number a month can hold",
                            value, row, values[row]), call))
  }
  labels <- df[[series]]
  if (anyNA(labels))
    stop(gini_error(sprintf("column '%s': row %d names no series", series, which(is.na(labels))[1L]), call))
  # Factor series keep the order of their levels, any other the order of their sorted text.
  names <- if (is.factor(labels)) levels(droplevels(labels)) else sort(unique(as.character(labels)), method = "radix")
  codes <- match(as.character(labels), names) - 1L
  data <- gini_call(C_gini_long, codes, parts$year, parts$month, parts$day, values,
                    as.double(seq_along(values)), names, season_start,
                    if (is.null(aggregate)) "" else aggregate, max_gap_years)
  frame <- year_frame(data)
  # A factor stays a factor with its levels.
  if (is.factor(labels)) frame$series <- factor(frame$series, levels = names)
  frame
}
