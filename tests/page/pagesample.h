#pragma once

#include "page.h"

#include <QString>

// Reads a monthly data file the way the batch report does and turns every year into the page's
// input: labels counted from `firstYear`, the three screens as the screens mode prints them.
// False with `error` (the reader's message) on a bad or short file.
bool ReadPageSeries(const QString& path, long long firstYear, gini::page::PageSeries& series, QString& error);
