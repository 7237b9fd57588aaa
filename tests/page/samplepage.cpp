// Writes the sample page, for the README's screenshot: samplepage OUT.html [DATA-FILE]
#include "pagesample.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Exit code 2 means wrong usage; 1 means reading or writing failed, and that step's message
    // goes to standard error.
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: samplepage OUT.html [DATA-FILE]\n");
        return 2;
    }
    gini::page::PageSeries series;
    QString error;
    // Without a data file the sample is used, labelled from 1949; the page is written only if the
    // read succeeds.
    const QString data = argc == 3 ? QString::fromLocal8Bit(argv[2]) : QString(GINI_SAMPLE_DATA "/airpassengers.csv");
    if (!ReadPageSeries(data, 1949, series, error)
        || !gini::page::WritePage(
            QString::fromLocal8Bit(argv[1]), "Seasonality of airpassengers.csv", { series }, error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
