# The columns of analyse(), in the order of gini-report --csv --indices (without its year).
analysis_frame <- function(out, indices = TRUE) {
  numbers <- out$numbers
  names14 <- names(numbers)[1:14]
  columns <- c(numbers[names14], list(lowest = out$lowest, highest = out$highest))
  if (indices) columns <- c(columns, numbers[index_names()])
  columns$note <- out$note
  structure(columns, class = "data.frame", row.names = .set_row_names(length(out$note)))
}

as_years_matrix <- function(x) {
  if (is.data.frame(x)) {
    kinds <- vapply(x, function(column) is.numeric(column) && !is.factor(column), logical(1))
    if (!all(kinds))
      stop(gini_error(sprintf("x must hold numbers in every column; %s does not",
                              paste(names(x)[!kinds], collapse = ", ")), sys.call(-1L)))
    x <- as.matrix(x)
  }
  if (!is.matrix(x) || ncol(x) != 12L)
    stop(gini_error(sprintf("x must be a matrix or data frame of years by 12 months, not %s",
                            if (is.null(dim(x))) paste("a vector of length", length(x))
                            else paste(dim(x), collapse = " x ")), sys.call(-1L)))
  if (!is.numeric(x) && !is.logical(x))
    stop(gini_error(sprintf("x must hold numbers, not %s", typeof(x)), sys.call(-1L)))
  if (!is.double(x)) storage.mode(x) <- "double"
  x
}

analyse <- function(x, first_month = 1, indices = TRUE) {
  first_month <- check_month("first_month", first_month)
  values <- as_years_matrix(x)
  analysis_frame(gini_call(C_gini_analyse, values, first_month, NULL), isTRUE(indices))
}
