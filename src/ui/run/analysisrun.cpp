#include "analysisrun.h"

#include "seriesreader.h"

#include "accessibility.h"
#include "chartpanel.h"
#include "datafile.h"
#include "form1.h"
#include "form4.h"
#include "form5.h"
#include "lorenz.h"
#include "ranking.h"
#include "screens.h"
#include "textarea.h"
#include "version.h"
#include "yearcount.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>

#include <filesystem>
#include <limits>

namespace gini {
namespace {

    const char* const CreditsCaption = "About Gini Coefficient";
    const char* const CreditsText = "Program to calculate the Gini-Coefficient of Seasonality\n"
                                    "Measures how strongly a year gathers in a few months\n"
                                    "Gini Coefficient " GINI_VERSION;
    const char* const YearsPrompt = "How many years with 12 months each do you want to have analysed ?";

    // A named pipe, a device or a socket as the data file would hold the window inside the open
    // call, or feed it without end: refused by what stat() says, before anything opens it. The
    // empty text for a regular file, and for a path stat() cannot follow, whose failure the
    // reader reports itself when it opens the file.
    QString NotRegularFile(const QString& path)
    {
        namespace fs = std::filesystem;
        std::error_code ec;
        const fs::file_type type = fs::status(fs::path(QFile::encodeName(path).toStdString()), ec).type();
        if (ec)
            return {};
        QString kind;
        switch (type) {
        case fs::file_type::regular:
        case fs::file_type::directory: // the reader names it as such
        case fs::file_type::not_found:
        case fs::file_type::none:
            return {};
        case fs::file_type::fifo:
            kind = "a named pipe (FIFO)";
            break;
        case fs::file_type::socket:
            kind = "a socket";
            break;
        case fs::file_type::block:
        case fs::file_type::character:
            kind = "a device";
            break;
        default:
            kind = "a special file";
            break;
        }
        return QString("cannot open \"%1\": it is %2, not a regular file").arg(path, kind);
    }

    // A file whose first non-blank line holds a letter has a header, which this window's plain
    // files never have: the user is told where such a file is read.
    std::string readFailureMessage(const std::string& path, const std::string& error)
    {
        InputKind kind = InputKind::Plain;
        std::string why;
        std::string detectError;
        if (!DetectInputKind(path, kind, why, detectError) || kind == InputKind::Plain)
            return error;
        return error
            + "\n\nThe file has a header (its first line holds a letter). This window reads plain files of twelve "
              "values a year and nothing else; gini-report and \"Seasonality Report\" read dated, long, table, "
              "SDMX-CSV "
              "and Eurostat files.";
    }

    // Message texts carry file names and file contents: shown as they stand, never as markup.
    void ShowAsPlainText(QMessageBox& box)
    {
        box.setTextFormat(Qt::PlainText);
        for (QLabel* label : box.findChildren<QLabel*>())
            label->setTextFormat(Qt::PlainText);
    }

    // Window managers put their buttons and the window's icon into the title bar beside the
    // caption; a box as narrow as its short text leaves the caption cut to "Gin...ent". The box
    // is made wide enough for the caption in a bold title font and room for four such buttons.
    void WidenForCaption(QMessageBox& box)
    {
        QFont titleFont = box.font();
        titleFont.setBold(true);
        const QFontMetrics metrics(titleFont);
        const int width = metrics.horizontalAdvance(box.windowTitle()) + 8 * metrics.height();
        if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
            grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                grid->columnCount());
    }

} // namespace

AnalysisRun::AnalysisRun(Form1& window, QString& InputFile, int& ShowGraph)
    : m_window(window)
    , m_InputFile(InputFile)
    , m_ShowGraph(ShowGraph)
{
}

bool AnalysisRun::showModal(QDialog& dialog)
{
    if (m_abandoned)
        return false;
    m_modal = &dialog;
    dialog.exec();
    m_modal = nullptr;
    return !m_abandoned;
}

void AnalysisRun::Abandon()
{
    m_abandoned = true;
    if (m_modal)
        m_modal->done(QDialog::Rejected);
}

bool AnalysisRun::pause()
{
    Form4 bar(m_ShowGraph, &m_window);
    return showModal(bar);
}

void AnalysisRun::reportFailure(const QString& what, const std::string& error)
{
    QMessageBox box(QMessageBox::Warning, m_window.windowTitle(), what, QMessageBox::Ok, &m_window);
    box.setInformativeText(QString::fromStdString(error));
    ShowAsPlainText(box);
    showModal(box);
}

void AnalysisRun::Run()
{
    TextArea& text = *m_window.Text();
    ChartPanel& graph = *m_window.Graph1();

    QMessageBox credits(QMessageBox::Information, CreditsCaption, CreditsText, QMessageBox::Ok, &m_window);
    if (!showModal(credits))
        return;

    MonthValues MonthValue {};
    MonthLabels MonthLabel {};
    CumValues CumValue {};
    CumPercents CumPercent {};
    LorenzPoints LorenzPoint {};

    text.Clear();
    m_ShowGraph = 0;

    {
        Form5 chooser(m_InputFile, &m_window);
        if (!showModal(chooser))
            return;
    }
    const QString path = m_InputFile;
    // "Cancel": there is nothing to analyse, and the user knows it.
    if (path.isEmpty())
        return;

    QInputDialog question(&m_window);
    question.setWindowTitle("Input");
    question.setLabelText(YearsPrompt);
    question.setInputMode(QInputDialog::TextInput);
    question.setTextValue(QString());
    if (!showModal(question))
        return;
    const QString answer = question.result() == QDialog::Accepted ? question.textValue() : QString();
    const double YearCount = YearCountFromAnswer(answer.toStdString());

    if (const QString refused = NotRegularFile(path); !refused.isEmpty()) {
        reportFailure("The data file cannot be opened.", refused.toStdString());
        return;
    }
    DataFile file;
    if (!file.Open(QFile::encodeName(path).toStdString())) {
        reportFailure("The data file cannot be opened.", file.Error());
        return;
    }

    for (long long YearNo = 1; YearNo <= YearCount; ++YearNo) {
        MonthLabel = CalendarMonthLabels;
        for (std::size_t m = 0; m < MonthValue.size(); ++m) {
            if (file.ReadField(MonthValue[m]) != DataFile::Read::Value) {
                const std::string error = readFailureMessage(QFile::encodeName(path).toStdString(), file.Error());
                file.Close();
                reportFailure(
                    QString("The analysis stops at year %1: the data file cannot be read further.").arg(YearNo), error);
                return;
            }
            graph.setPointValue(MonthValue[m]);
        }
        graph.setDrawAction(ChartPanel::Draw);
        NotifyChartChanged(graph);

        RankMonths(MonthValue, MonthLabel);
        text.Print([&](TextPage& page) { PrintSeasonalPattern(page, MonthLabel); });
        if (!pause())
            return;

        const Shares shares = AccumulateShares(MonthValue, CumValue, CumPercent);
        text.Print([&](TextPage& page) { PrintCumulativeValues(page, YearNo, CumPercent, shares); });
        m_ShowGraph = 1;
        if (!pause())
            return;

        if (m_ShowGraph == 1) {
            graph.setChartCaption("Months sorted & accumulated");
            graph.setSetting1(1);
            // A year without shares draws no bars rather than made-up zeros.
            for (const double percent : CumPercent)
                graph.setPointValue(shares == Shares::Defined ? percent : std::numeric_limits<double>::quiet_NaN());
            graph.setDrawAction(ChartPanel::Draw);
            graph.setDrawAction(ChartPanel::KeepInView);
            NotifyChartChanged(graph);
        }
        m_ShowGraph = 0;

        const double GiniCoefficient = shares == Shares::Defined ? ComputeGini(CumPercent, LorenzPoint) : 0.0;
        text.Print([&](TextPage& page) { PrintGiniCoefficient(page, GiniCoefficient, shares); });
        if (!pause())
            return;
        graph.setChartCaption("Months 1-12");
    }

    // No caption of its own: like the platform's default, the program's name.
    QMessageBox closing(QMessageBox::NoIcon, m_window.windowTitle(), "No more data. Quit!", QMessageBox::Ok, &m_window);
    WidenForCaption(closing);
    showModal(closing);
    file.Close();
}

Program::Program()
    : m_form1(std::make_unique<Form1>())
{
    connect(m_form1.get(), &Form1::StartRequested, this, &Program::Gin_Click);
    connect(m_form1.get(), &Form1::Closing, this, &Program::Form1_Closing);
}

Program::~Program() = default;

void Program::Gin_Click()
{
    // The modal windows keep the menu out of reach during a run; this makes sure of it.
    if (m_run)
        return;
    m_form1->Gin()->setEnabled(false);
    AnalysisRun run(*m_form1, InputFile, ShowGraph);
    m_run = &run;
    run.Run();
    m_run = nullptr;
    m_form1->Gin()->setEnabled(true);
    if (m_closedDuringRun)
        QCoreApplication::quit();
}

void Program::Form1_Closing()
{
    if (m_run) {
        m_closedDuringRun = true;
        m_run->Abandon();
    }
}

} // namespace gini
