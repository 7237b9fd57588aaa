\name{from_long}
\alias{from_long}
\title{Long Rows into Years}
\description{
Turns a long data frame, one row a series and month (or with
\code{aggregate} any number of rows a day), into the yearly frame of
\code{\link{read_seasonal}}, by the readers' rules.
}
\usage{
from_long(df, series, date, value, season_start = 1, aggregate = NULL,
          max_gap_years = NULL)
}
\arguments{
  \item{df}{a data frame.}
  \item{series}{the name of the column naming the series (character or
    factor; a factor's series keep the order of its levels, others are
    sorted).}
  \item{date}{the name of the column of dates: \code{Date}, \code{POSIXct}, or
    \code{"YYYY-MM"} or \code{"YYYY-MM-DD"} text. The day counts only with
    \code{aggregate}.}
  \item{value}{the name of the column of numbers; \code{NA} is a month
    without a value.}
  \item{season_start}{the calendar month each year begins with.}
  \item{aggregate}{\code{NULL}, or \code{"sum"} or \code{"mean"} to build each
    month from the rows of its days; a month counts only when every day of it
    has a value.}
  \item{max_gap_years}{the most years a series may skip (100 unless given).}
}
\details{
The rows may come in any order. They are sorted and grouped into years by
the same C++ function as the Python module's, which follows the readers'
rules: gaps are reported in \code{note}, never filled; the same month twice
(without \code{aggregate}) is an error naming both rows.
}
\value{A data frame of class \code{gini_years}, as \code{\link{read_seasonal}} gives.}
\examples{
air <- read_seasonal(system.file("extdata", "airpassengers.csv", package = "giniseasonality"))
long <- data.frame(
  route = "air",
  month = seq(as.Date("1949-01-01"), by = "month", length.out = 12 * nrow(air)),
  passengers = as.vector(t(as.matrix(air[month_columns()]))))
years <- from_long(long, series = "route", date = "month", value = "passengers")
report(years)[1:3, c("series", "year", "gini")]

# Years from July, and a month left out: a gap named in the note.
from_long(long[-30, ], "route", "month", "passengers", season_start = 7)$note[1:4]
}
