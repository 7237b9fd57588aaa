library(testthat)
library(giniseasonality)

test_check("giniseasonality")
