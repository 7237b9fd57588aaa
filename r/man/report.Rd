\name{report}
\alias{report}
\title{Every Index of Every Year of a Yearly Frame}
\description{
Analyses each year of a yearly frame of \code{\link{read_seasonal}} or
\code{\link{from_long}} as \command{gini-report --csv --indices} does.
}
\usage{
report(x)
}
\arguments{
  \item{x}{a yearly frame: \code{series}, \code{year}, \code{start_year},
    \code{first_month}, \code{m1} to \code{m12} and \code{note}.}
}
\value{
A data frame of class \code{gini_report} with the columns of
\command{gini-report --csv --indices}, \code{series} and \code{year} followed
by those of \code{\link{analyse}}, bit for bit. A year skipped for a gap is
\code{NA} throughout and keeps its note; an analysed year's note is the
reader's (a statistics office's flags) before its own.
}
\examples{
deaths <- read_seasonal(system.file("extdata", "ukdriverdeaths.csv", package = "giniseasonality"))
report(deaths)[, c("year", "gini", "peak_ratio", "highest")]
}
