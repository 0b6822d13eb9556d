// The program reads no command line, and neither does the toolkit under
// it: started as `penrelay -reverse -platform minimal ...`, it runs and shows
// its windows as it would without them. All the arguments are given to the
// one application object of this process; each row checks one of them.
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <vector>

#include "vcl/Application.h"
#include "vcl/Forms.h"
#include "vcl/qt/QtAccess.h"

namespace {

const TFormLayout& plain_layout() {
    static const TFormLayout layout{.Name = "Plain",
                                    .Caption = "Plain",
                                    .Left = 40,
                                    .Top = 30,
                                    .ClientWidth = 120,
                                    .ClientHeight = 80,
                                    .Font = {.Name = "MS Sans Serif", .Height = 11}};
    return layout;
}

class PlainForm : public TForm {
public:
    PlainForm() : TForm(plain_layout()) {}
};

// A style sheet that would paint every window red.
QString StyleSheetPath;

enum class Seen { LayoutDirection, Platform, StyleSheet, WindowTitle, WindowGeometry };

}  // namespace

Q_DECLARE_METATYPE(Seen)

class CommandLineTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void argumentHasNoEffect_data();
    void argumentHasNoEffect();

private:
    PlainForm* Form = nullptr;
};

void CommandLineTest::initTestCase() {
    Application->CreateForm(Form);
    Form->Show();
    QVERIFY(QTest::qWaitForWindowExposed(vcl_qt::qt_widget(*Form)));
}

void CommandLineTest::cleanupTestCase() { Application->DestroyComponents(); }

void CommandLineTest::argumentHasNoEffect_data() {
    QTest::addColumn<Seen>("seen");
    QTest::addColumn<QString>("expected");
    QTest::newRow("-reverse") << Seen::LayoutDirection << "left to right";
    QTest::newRow("-platform minimal") << Seen::Platform << "offscreen";
    QTest::newRow("-stylesheet") << Seen::StyleSheet << "";
    QTest::newRow("-qwindowtitle") << Seen::WindowTitle << "Plain";
    QTest::newRow("-qwindowgeometry") << Seen::WindowGeometry << "120x80";
}

void CommandLineTest::argumentHasNoEffect() {
    QFETCH(Seen, seen);
    QFETCH(QString, expected);
    const QWidget* window = vcl_qt::qt_widget(*Form);
    QString now;
    switch (seen) {
    case Seen::LayoutDirection:
        now = window->layoutDirection() == Qt::LeftToRight ? "left to right" : "right to left";
        break;
    case Seen::Platform: now = QGuiApplication::platformName(); break;
    case Seen::StyleSheet: now = qApp->styleSheet(); break;
    case Seen::WindowTitle: now = window->windowTitle(); break;
    case Seen::WindowGeometry:
        now = QStringLiteral("%1x%2").arg(window->geometry().width()).arg(window->geometry().height());
        break;
    }
    QCOMPARE(now, expected);
}

int main(int argc, char** argv) {
    QTemporaryDir folder;
    StyleSheetPath = folder.filePath(QStringLiteral("red.qss"));
    QFile sheet(StyleSheetPath);
    if (!sheet.open(QIODevice::WriteOnly) || sheet.write("QWidget { background: red; }") < 0) return 1;
    sheet.close();
    const QByteArray sheetPath = StyleSheetPath.toLocal8Bit();

    // The user's arguments after the program's name, as a shell hands them over.
    std::vector<QByteArray> given = {argv[0],   "-reverse",      "-platform", "minimal",          "-stylesheet",
                                     sheetPath, "-qwindowtitle", "Other",     "-qwindowgeometry", "300x200+5+5"};
    std::vector<char*> programArgs;
    for (QByteArray& arg : given) programArgs.push_back(arg.data());
    programArgs.push_back(nullptr);
    int programArgc = static_cast<int>(given.size());
    TApplication application(programArgc, programArgs.data());
    application.Initialize();

    CommandLineTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "command_line_test.moc"
