// orva: the desktop configuration utility for KX serial-line converters.
#include <QApplication>

#include "ui/Hlavni.h"
#include "ui/Ovladace.h"
#include "ui/Ukonceni.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ORVA"));
    Ovladace::NastavPismo();
    TForm1 form;
    form.show();
    TUkonceni ukonceni(&form);  // a logout or kill saves the settings as Exit does
    return app.exec();
}
