#include "analysisrun.h"

#include "chartpanel.h"
#include "datafile.h"
#include "form1.h"
#include "form4.h"
#include "form5.h"
#include "lorenz.h"
#include "ranking.h"
#include "screens.h"
#include "textarea.h"
#include "yearcount.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QInputDialog>
#include <QMessageBox>

#include <limits>

namespace gini {
namespace {

    const char* const CreditsCaption = "About Gini Coefficient";
    const char* const CreditsText = "Program to calculate the Gini-Coefficient of Seasonality\n"
                                    "Measures how strongly a year gathers in a few months\n"
                                    "Gini Coefficient " GINI_VERSION;
    const char* const YearsPrompt = "How many years with 12 months each do you want to have analysed ?";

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

    DataFile file;
    if (!file.Open(QFile::encodeName(path).toStdString())) {
        reportFailure("The data file cannot be opened.", file.Error());
        return;
    }

    for (long long YearNo = 1; YearNo <= YearCount; ++YearNo) {
        MonthLabel = CalendarMonthLabels;
        for (std::size_t m = 0; m < MonthValue.size(); ++m) {
            if (file.ReadField(MonthValue[m]) != DataFile::Read::Value) {
                const std::string error = file.Error();
                file.Close();
                reportFailure(
                    QString("The analysis stops at year %1: the data file cannot be read further.").arg(YearNo), error);
                return;
            }
            graph.setPointValue(MonthValue[m]);
        }
        graph.setDrawAction(ChartPanel::Draw);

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
