// Main of the desktop windows' tests: makes the QApplication (offscreen unless a platform is set).
#include <gtest/gtest.h>

#include <QApplication>
#include <QLocale>
#include <QString>
#include <ostream>

void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// The offscreen platform warns whenever a fixed-size dialog is shown; that says nothing here.
QtMessageHandler predchozi = nullptr;
void Zpravy(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (text.contains(QStringLiteral("propagateSizeHints"))) return;
    predchozi(type, context, text);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    predchozi = qInstallMessageHandler(Zpravy);
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    return RUN_ALL_TESTS();
}
