\name{plot.gini_years}
\alias{plot.gini_years}
\title{Lorenz Curves and the Gini Trend of a Series}
\description{
Draws, with base graphics, the Lorenz curves of the years of one series of a
yearly frame, or its Gini coefficient across the years with Sen's line.
}
\usage{
\method{plot}{gini_years}(x, which = c("lorenz", "trend"), series = NULL, ...)
}
\arguments{
  \item{x}{a yearly frame of \code{\link{read_seasonal}} or \code{\link{from_long}}.}
  \item{which}{\code{"lorenz"}: a curve a year, the months ranked from the
    smallest, against the line of equality; \code{"trend"}: the Gini
    coefficient of each year and Sen's slope through the median year and the
    median coefficient, as the report page draws it.}
  \item{series}{the series to draw; the first one unless given.}
  \item{...}{passed to \code{plot}.}
}
\value{\code{x}, invisibly.}
\examples{
deaths <- read_seasonal(system.file("extdata", "ukdriverdeaths.csv", package = "giniseasonality"))
plot(deaths)
plot(deaths, which = "trend")
}
