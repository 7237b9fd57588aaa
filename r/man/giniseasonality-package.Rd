\name{giniseasonality-package}
\alias{giniseasonality-package}
\alias{giniseasonality}
\docType{package}
\title{Seasonality of Monthly Series by the Gini Coefficient}
\description{
For each year of a monthly series, the Gini coefficient of its twelve months,
the cumulative shares of the ranked months (the Lorenz curve) and related
seasonality indices, and for each series the season statistics: Sen's slope,
the Mann-Kendall and Friedman tests, Kendall's W and the typical year.

The numbers, the file readers and the statistics are those of the
\command{gini-report} program, bit for bit: every one is computed by the same
C++ code, which the package compiles in. \code{\link{analyse}} takes years as
rows of twelve months; \code{\link{read_seasonal}} reads a data file of any
layout \command{gini-report} reads; \code{\link{from_long}} turns a long data
frame into the same yearly frame; \code{\link{report}} and
\code{\link{summary_seasonal}} analyse such a frame; \code{\link{plot.gini_years}}
draws its Lorenz curves and Gini trend; \code{\link{html_report}} writes the
report page by running \command{gini-report}.

Errors are conditions of class \code{gini_error} whose message is the one
\command{gini-report} gives (file, line, column, text); the readers' notices
are warnings of class \code{gini_notice}.
}
\seealso{
\code{vignette("seasonality", package = "giniseasonality")}
}
\examples{
air <- read_seasonal(system.file("extdata", "airpassengers.csv", package = "giniseasonality"))
head(report(air)[, c("year", "total", "gini", "lowest", "highest")])
}
\keyword{package}
