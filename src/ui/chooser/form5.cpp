#include "form5.h"

#include "dialogfont.h"
#include "dirlist.h"
#include "drivelist.h"
#include "filelist.h"
#include "pathrules.h"
#include "twips.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionButton>

namespace gini {

namespace {

    // The path caption's laid-out width: a wider full path is shortened.
    constexpr double PathCaptionWidth = 2055;

    // The client area and the controls, in twips from the client area's top-left corner.
    constexpr double ClientWidth = 5592;
    constexpr double ClientHeight = 3708;

    struct Place {
        double left, top, width, height;
    };

    QLabel* NewLabel(const QString& caption, QWidget* parent)
    {
        auto* label = new QLabel(caption, parent);
        // A path is shown as it stands, never read as markup.
        label->setTextFormat(Qt::PlainText);
        return label;
    }

    // A label that sizes itself to its caption keeps its top-left corner and grows to the right.
    void SizeToCaption(QLabel* label) { label->resize(label->sizeHint()); }

    // What a button needs to show its caption and frame, without the style's minimum width for
    // buttons (80 pixels in Fusion), so that a button keeps its laid-out width where its caption
    // fits in it.
    QSize CaptionSize(const QPushButton* button)
    {
        QStyleOptionButton option;
        option.initFrom(button);
        const QStyle* style = button->style();
        const int margins = style->pixelMetric(QStyle::PM_ButtonMargin, &option, button)
            + 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, button);
        const QSize text = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
        return text + QSize(margins, margins);
    }

    // Where the stand-in font is larger than the intended one, a control grows rather than clip
    // its text.
    QSize NeededSize(const QWidget* widget)
    {
        if (const auto* button = qobject_cast<const QPushButton*>(widget))
            return CaptionSize(button);
        return widget->minimumSizeHint();
    }

} // namespace

Form5::Form5(QString& InputFile, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , InputFile(InputFile)
{
    setObjectName(QStringLiteral("Form5"));
    setWindowTitle(QStringLiteral("Name your input file"));
    createControls();
    openStartDirectory();

    connect(Command1, &QPushButton::clicked, this, &Form5::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &Form5::Command2_Click);
    connect(Drive1, &DriveList::changed, this, &Form5::Drive1_Change);
    connect(Dir1, &DirList::changed, this, &Form5::Dir1_Change);
    connect(Dir1, &DirList::highlighted, this, &Form5::Dir1_Click);
    connect(Dir1, &DirList::openFailed, this, &Form5::beep);
    connect(Datei1, &FileList::fileClicked, this, &Form5::Datei1_Click);
    connect(Text1, &QLineEdit::textChanged, this, &Form5::Text1_Change);

    Form5_Load();
}

Form5::~Form5() = default;

void Form5::createControls()
{
    setFont(DialogFont());

    Label2 = NewLabel(QStringLiteral("Filename:"), this);
    Text1 = new QLineEdit(this);
    Label1 = NewLabel(QString(), this);
    Label4 = NewLabel(QStringLiteral("Directories:"), this);
    Dir1 = new DirList(this);
    Bezeichnung1 = NewLabel(QStringLiteral("File:"), this);
    Datei1 = new FileList(this);
    Label5 = NewLabel(QStringLiteral("Drive:"), this);
    Drive1 = new DriveList(this);
    Command1 = new QPushButton(QStringLiteral("OK"), this);
    Command2 = new QPushButton(QStringLiteral("Cancel"), this);
    Command1->setDefault(true);

    const Twips twips(screen());
    const auto place = [&twips](QWidget* widget, const char* name, Place at) {
        widget->setObjectName(QString::fromLatin1(name));
        widget->setGeometry(twips.toPixels(at.left, at.top, at.width, at.height));
        widget->resize(widget->size().expandedTo(NeededSize(widget)));
    };
    place(Label2, "Label2", { 210, 240, 825, 195 });
    place(Text1, "Text1", { 1200, 240, 3015, 315 });
    place(Label1, "Label1", { 1695, 660, 2055, 195 });
    place(Label4, "Label4", { 225, 960, 990, 195 });
    place(Dir1, "Dir1", { 240, 1200, 1575, 2280 });
    place(Bezeichnung1, "Bezeichnung1", { 2010, 1065, 375, 210 });
    place(Datei1, "Datei1", { 2028, 1308, 1680, 2136 });
    place(Label5, "Label5", { 4230, 840, 525, 195 });
    place(Drive1, "Drive1", { 4245, 1065, 1215, 315 });
    place(Command1, "Command1", { 4320, 2580, 1095, 375 });
    place(Command2, "Command2", { 4320, 3090, 1095, 375 });
    SizeToCaption(Label2);
    SizeToCaption(Label4);
    SizeToCaption(Label5);

    setTabOrder(Drive1, Dir1);
    setTabOrder(Dir1, Text1);
    setTabOrder(Text1, Command1);
    setTabOrder(Command1, Command2);
    setTabOrder(Command2, Datei1);

    setFixedSize(twips.toPixelsX(ClientWidth), twips.toPixelsY(ClientHeight));
}

// The lists start in the process's current directory. Should that have gone, they start in the
// home directory, and failing that at the root, so that the dialog always has a directory open.
void Form5::openStartDirectory()
{
    for (const QString& start : { QDir::currentPath(), QDir::homePath(), QDir::rootPath() }) {
        if (Dir1->setPath(start))
            break;
    }
    Drive1->setDrive(Dir1->path());
    Datei1->setDirectory(Dir1->path());
}

void Form5::beep()
{
    QApplication::beep();
    emit beeped();
}

void Form5::Form5_Load()
{
    centreOnScreen();
    UpdatePathLabel();
    DirSelected = 0;
}

// Centred on the screen by the outer size of the dialog, frame and title bar included. Until the
// window manager has framed the dialog the outer size is the client size, so this runs once more
// when the frame first shows up.
void Form5::centreOnScreen()
{
    const QScreen* screen = this->screen();
    const Twips twips(screen);
    const QSize outer = frameGeometry().size();
    const float left = float(twips.screenSize().width() / 2 - double(twips.fromPixelsX(outer.width())) / 2);
    const float top = float(twips.screenSize().height() / 2 - double(twips.fromPixelsY(outer.height())) / 2);
    const QPoint origin = screen ? screen->geometry().topLeft() : QPoint();
    move(origin + QPoint(twips.toPixelsX(left), twips.toPixelsY(top)));
}

void Form5::centreOnceFramed()
{
    if (!m_centredFramed && isVisible() && frameGeometry() != geometry()) {
        m_centredFramed = true;
        centreOnScreen();
    }
}

void Form5::Form5_Resize() { Text1->setFocus(); }

void Form5::Command1_Click()
{
    const PathStyle style = PathStyle::native();

    if (DirSelected == 1) {
        if (!Dir1->setPath(Dir1->highlightedPath()))
            beep();
        Dir1_Change();
        DirSelected = 0;
        return;
    }

    if (style.containsSeparator(Text1->text())) {
        const TypedPath typed = SplitTypedPath(Text1->text(), style);
        if (!Dir1->setPath(typed.directory))
            beep();
        Text1->setText(typed.name);
        return;
    }

    const QString name = TrimSpaces(Text1->text());
    if (name.isEmpty()) {
        beep();
        Text1->setFocus();
        return;
    }
    InputFile = JoinPath(Dir1->path(), name, style);
    accept();
}

void Form5::Command2_Click()
{
    InputFile.clear();
    reject();
}

void Form5::Drive1_Change()
{
    if (!Dir1->setPath(Drive1->drive())) {
        // A volume that can no longer be read: the lists stay in the last directory that could.
        beep();
        const QSignalBlocker blocker(Drive1);
        Drive1->setDrive(Dir1->path());
    }
    DirSelected = 1;
}

void Form5::Dir1_Change()
{
    UpdatePathLabel();
    if (!Drive1->setDrive(Dir1->path()))
        beep();
    DirSelected = 1;
    if (!Datei1->setDirectory(Dir1->path()))
        beep();
}

void Form5::Dir1_Click() { DirSelected = 1; }

void Form5::Datei1_Click()
{
    // A click on the name already in the box changes no text, so Qt raises no change; the
    // click still means "this file", and must clear a directory highlighted in between.
    const QString name = Datei1->selectedName();
    if (name == Text1->text())
        Text1_Change();
    else
        Text1->setText(name);
}

void Form5::Text1_Change() { DirSelected = 0; }

void Form5::UpdatePathLabel()
{
    const QString path = Dir1->path();
    Label1->setText(path);
    SizeToCaption(Label1);
    const float width = Twips(screen()).fromPixelsX(Label1->width());
    const QString caption = PathCaption(path, width, PathCaptionWidth, PathStyle::native());
    if (caption != path) {
        Label1->setText(caption);
        SizeToCaption(Label1);
    }
}

void Form5::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    Form5_Resize();
}

void Form5::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    centreOnceFramed();
}

void Form5::moveEvent(QMoveEvent* event)
{
    QDialog::moveEvent(event);
    centreOnceFramed();
}

void Form5::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // A window manager that offers minimise anyway: the dialog comes straight back.
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized))
        setWindowState(windowState() & ~Qt::WindowMinimized);
}

void Form5::keyPressEvent(QKeyEvent* event)
{
    // Esc does not cancel: the dialog closes only through its buttons.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void Form5::closeEvent(QCloseEvent* event)
{
    // The title bar has no close box, but a window manager may close the dialog all the same:
    // that counts as "Cancel", so the caller never takes an earlier name for a new choice.
    if (isVisible())
        InputFile.clear();
    QDialog::closeEvent(event);
}

} // namespace gini
