# The Debian package (`cpack -G DEB` in a build directory): both programs, the desktop entries,
# the icon, the AppStream metainfo, the manual page of gini-report and, when they were built, the
# Python module gini_seasonality and the R package giniseasonality.

set(GINI_APP_ID io.github.gini_coefficient.GiniCoefficient)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/gini-coefficient.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/${GINI_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The manual page is made from the program's own --help, so the two cannot drift apart. A sanitizer
# build is no package anyone installs: it makes none.
find_program(HELP2MAN help2man)
if(GINI_SANITIZE)
elseif(HELP2MAN)
  set(GINI_MANPAGE ${CMAKE_CURRENT_BINARY_DIR}/gini-report.1)
  add_custom_command(OUTPUT ${GINI_MANPAGE}
      COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
              ${HELP2MAN} --no-info --no-discard-stderr --section=1
              "--name=measure the seasonality of monthly series by the Gini coefficient"
              --output=${GINI_MANPAGE} $<TARGET_FILE:gini-report>
      DEPENDS gini-report
      VERBATIM)
  add_custom_target(gini-report-manpage ALL DEPENDS ${GINI_MANPAGE})
  install(FILES ${GINI_MANPAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  message(STATUS "help2man not found: the package will have no manual page for gini-report")
endif()

set(CPACK_PACKAGE_NAME gini-coefficient)
set(CPACK_PACKAGE_VENDOR "Gini Coefficient developers")
set(CPACK_PACKAGE_CONTACT "Gini Coefficient developers <maintainers@users.noreply.c-seed-7aabda10.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "measure the seasonality of monthly series by the Gini coefficient")
set(CPACK_PACKAGE_DESCRIPTION "For each year of a monthly series, ranks the months, shows the cumulative \
percentage shares of the ranked months (the Lorenz curve) and the year's Gini coefficient, in a \
window with a chart (gini-coefficient) or for a whole file at once (gini-report).")
set(CPACK_PACKAGE_INSTALL_DIRECTORY gini-coefficient)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
# dpkg-shlibdeps names the runtime library packages the binaries really link (libqt6core6 and
# the like), never a -dev package.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window needs a platform plugin, which is loaded at run time and so escapes dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# xdg-open takes "Seasonality Report" pages to the browser.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core | fonts-liberation, xdg-utils")
# The Python module, when it was built: for Debian's python3, whose frames need pandas; Dask only
# for panels on a cluster. The window and the report need none of it, so it is only recommended.
if(TARGET _gini)
  # The extension's ABI tag names one minor version of Python.
  math(EXPR GINI_PYTHON_NEXT_MINOR "${Python3_VERSION_MINOR} + 1")
  string(APPEND CPACK_DEBIAN_PACKAGE_RECOMMENDS ", python3 (>= ${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR}), "
      "python3 (<< ${Python3_VERSION_MAJOR}.${GINI_PYTHON_NEXT_MINOR}), python3-numpy, python3-pandas")
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS "python3-dask, python3-distributed")
endif()
# The R package giniseasonality, when R and Rcpp are there at build time: built by
# scripts/r-package.sh when the package is installed (cpack installs it), into R's site library
# (/usr/lib/R/site-library). Its library is not linked to libR.so, so the package does not depend
# on R; R and Rcpp are recommended.
find_program(GINI_RSCRIPT Rscript)
if(GINI_RSCRIPT AND NOT GINI_SANITIZE AND NOT GINI_FUZZ)
  execute_process(COMMAND ${GINI_RSCRIPT} -e "quit(status = !requireNamespace('Rcpp', quietly = TRUE))"
      RESULT_VARIABLE GINI_RCPP_MISSING OUTPUT_QUIET ERROR_QUIET)
  if(GINI_RCPP_MISSING EQUAL 0)
    set(GINI_R_LIBRARY_DIR lib/R/site-library)
    install(CODE "
      execute_process(COMMAND ${CMAKE_COMMAND} -E env GINI_R_WITHOUT_LIBR=1
              ${PROJECT_SOURCE_DIR}/scripts/r-package.sh ${PROJECT_BINARY_DIR}/r-install install
              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${GINI_R_LIBRARY_DIR}\"
          RESULT_VARIABLE failed OUTPUT_FILE ${PROJECT_BINARY_DIR}/r-install.log ERROR_FILE ${PROJECT_BINARY_DIR}/r-install.log)
      if(failed)
        message(FATAL_ERROR \"the R package could not be built: see ${PROJECT_BINARY_DIR}/r-install.log\")
      endif()")
    string(APPEND CPACK_DEBIAN_PACKAGE_RECOMMENDS ", r-base-core (>= 4.1), r-cran-rcpp")
  else()
    message(STATUS "R's Rcpp package not found: the package will have no R package (install r-cran-rcpp)")
  endif()
endif()
set(CPACK_STRIP_FILES ON)
include(CPack)
