# plot(): base graphics, on a device of no file.

test_that("plot() draws the Lorenz curves and the trend of a series, and names a series it lacks", {
  grDevices::pdf(NULL)
  on.exit(grDevices::dev.off())
  deaths <- read_seasonal(sample_file("ukdriverdeaths.csv"))
  expect_identical(plot(deaths), deaths)
  expect_identical(plot(deaths, which = "trend"), deaths)
  two <- read_seasonal(inputs("two-tables.csv"))
  expect_silent(plot(two, series = "Bergen"))
  expect_error(plot(two, series = "Tromso"), "no series \"Tromso\"", class = "gini_error")
})
