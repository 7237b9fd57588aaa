one_series <- function(x, series, call) {
  names <- unique(as.character(x$series))
  if (is.null(series)) series <- names[1L]
  if (!series %in% names)
    stop(gini_error(sprintf("x has no series \"%s\" (it has %s)", series,
                            paste0("\"", names, "\"", collapse = ", ")), call))
  structure(x[as.character(x$series) == series, , drop = FALSE], series = series)
}

plot.gini_years <- function(x, which = c("lorenz", "trend"), series = NULL, ...) {
  which <- match.arg(which)
  years <- one_series(x, series, sys.call())
  series <- attr(years, "series")
  analysed <- report(years)
  kept <- !is.na(analysed$gini)
  name <- if (nzchar(series)) series else "the series"
  if (which == "lorenz") {
    cum <- as.matrix(analysed[kept, paste0("cum", 1:12), drop = FALSE])
    share <- 0:12 / 12 * 100
    colours <- grDevices::hcl.colors(max(1L, nrow(cum)), "viridis")
    plot(c(0, 100), c(0, 100), type = "n", xlab = "months, from the smallest (%)",
         ylab = "cumulative share of the year (%)", main = paste("Lorenz curves:", name), ...)
    abline(0, 1, lty = 2, col = "grey50")
    for (i in seq_len(nrow(cum))) lines(share, c(0, cum[i, ]), col = colours[i])
    if (nrow(cum)) {
      shown <- unique(c(1L, nrow(cum)))
      legend("topleft", legend = analysed$year[kept][shown], col = colours[shown], lty = 1, bty = "n")
    }
  } else {
    start <- years$start_year
    plot(start[kept], analysed$gini[kept], type = "b", pch = 19, xlab = "year", ylab = "Gini coefficient",
         main = paste("Gini coefficient:", name), ...)
    slope <- summary_seasonal(years)$sen_slope
    if (!is.na(slope)) {
      # Sen's line as the report page draws it, through the point the C++ core gives.
      centre <- .Call(C_gini_sen_centre, as.double(start[kept]), analysed$gini[kept])
      abline(centre[2L] - slope * centre[1L], slope, lty = 2)
      legend("topleft", legend = sprintf("Sen's slope %.4g a year", slope), lty = 2, bty = "n")
    }
  }
  invisible(x)
}
