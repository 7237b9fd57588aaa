\name{index_names}
\alias{index_names}
\alias{month_columns}
\title{The Names of the Indices and of the Month Columns}
\description{
\code{index_names()}: the seasonality indices \code{\link{analyse}} gives after
the Gini coefficient, in the order of \command{gini-report}'s CSV.
\code{month_columns()}: the month columns of a yearly frame, \code{"m1"} to
\code{"m12"}.
}
\usage{
index_names()
month_columns()
}
\value{A character vector.}
\examples{
index_names()
month_columns()
}
