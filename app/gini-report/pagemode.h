#pragma once

#include "report.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <memory>
#include <string>

namespace gini {

// --html, --chart, -o, --size and --series: the page and chart images, drawn by the pages module.
void AddPageOptions(QCommandLineParser& parser);

// True when --html or --chart was given (or one of their companions, which is then a usage error).
bool PageModeAsked(const QCommandLineParser& parser);

// Checks the options, lets the core application go (the module makes a GUI one), loads the module
// and has it write the page or the chart. The exit status: 0, 1 on a data or output error or a
// missing module, 2 on a usage error; messages go to standard error.
int RunPageMode(const QCommandLineParser& parser, int& argc, char** argv, const std::string& dataPath,
    const InputSettings& settings, std::unique_ptr<QCoreApplication>& app);

} // namespace gini
