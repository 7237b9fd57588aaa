# The package's only way into its native routines: an error there (a reader's message with file,
# line, column and text, or a value out of range) becomes a condition of class gini_error raised
# from the function the user called.
gini_error <- function(message, call = NULL) {
  structure(class = c("gini_error", "error", "condition"),
            list(message = message, call = call))
}

gini_call <- function(routine, ..., call = sys.call(-1L)) {
  tryCatch(.Call(routine, ...),
           error = function(e) stop(gini_error(conditionMessage(e), call)))
}

# A notice of the readers (a text column left out) as a warning of class gini_notice.
gini_notice <- function(message, call = NULL) {
  warning(structure(class = c("gini_notice", "warning", "condition"),
                    list(message = message, call = call)))
}

constants <- local({
  cache <- NULL
  function() {
    if (is.null(cache)) cache <<- .Call(C_gini_constants)
    cache
  }
})

index_names <- function() constants()$index_names

month_columns <- function() paste0("m", 1:12)

check_month <- function(name, month) {
  if (!is.numeric(month) || length(month) != 1L || is.na(month) || month != round(month) ||
      month < 1 || month > 12)
    stop(gini_error(sprintf("%s must be a month from 1 to 12, not %s", name, deparse(month)),
                    sys.call(-1L)))
  as.integer(month)
}

# gini-report's CSV numbers as the doubles they stand for (for the tests).
csv_doubles <- function(text) .Call(C_gini_csv_doubles, as.character(text))
