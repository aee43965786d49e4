// orva: the desktop configuration utility for KX serial-line converters.
#include <QApplication>
#include <cstdio>
#include <cstring>

#include "link/Warning.h"
#include "platform/Standardni.h"
#include "ui/Hlavni.h"
#include "ui/Ovladace.h"
#include "ui/Preklad.h"
#include "ui/Ukonceni.h"

int main(int argc, char** argv) {
    // Before anything is opened: a closed standard descriptor would be taken by a serial port.
    if (!platform::ObsadStandardni()) return 1;
    // Answered before the application object exists: that one wants a display, this does not.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("orva %s\n", ORVA_VERZE);
            return std::fclose(stdout) == 0 ? 0 : 1;
        }
    // The link layer's warnings take the way of Qt's own.
    Uxxx730_dekl::SetWarningSink([](const std::string& text) { qWarning("%s", text.c_str()); });
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ORVA"));
    // The menu entry's name, so that the desktop shows the window under its entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("example.kx_converters.orva"));
    Ovladace::NastavPismo();
    Preklad::NactiPodleNastaveni(QLocale::system());  // [Options] Language, or the system's
    TForm1 form;
    form.show();
    TUkonceni ukonceni(&form);  // a logout or kill saves the settings as Exit does
    return app.exec();
}
