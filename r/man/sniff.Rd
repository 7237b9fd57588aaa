\name{sniff}
\alias{sniff}
\title{How a Data File Is Read}
\description{
How \code{read_seasonal(path, ...)} reads the file, as
\command{gini-report --explain} states it: the options that settle every
decision the readers make.
}
\usage{
sniff(path, ...)
}
\arguments{
  \item{path}{the data file.}
  \item{...}{options of \code{\link{read_seasonal}}, by name.}
}
\value{
A named list of \code{read_seasonal()}'s options: those given, and those that
state each decision (the layout as \code{input}, \code{date_column},
\code{decimal} and \code{thousands}, a long file's \code{value_column} and
\code{id_columns}, \code{skip}, \code{encoding}).
\code{do.call(read_seasonal, c(path, sniff(path)))} reads what
\code{read_seasonal(path)} reads, with nothing left to the file.
}
\examples{
path <- system.file("extdata", "airpassengers.csv", package = "giniseasonality")
sniff(path)
}
