// Helpers shared by the forms: status panels painted at once, list selection, text to integer.
#include "ui/Ovladace.h"

#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QPalette>

#include "data/Dekl.h"
#include "platform/IniFile.h"

namespace Ovladace {

QLabel* NovyStavovyText(const QString& objectName, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    return label;
}

QLabel* NovyBilyPanel(const QString& objectName, QWidget* parent) {
    QLabel* panel = NovyStavovyText(objectName, parent);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    panel->setAutoFillBackground(true);
    QPalette p = panel->palette();
    p.setColor(QPalette::Window, Qt::white);
    p.setColor(QPalette::WindowText, Qt::black);
    panel->setPalette(p);
    panel->setMargin(4);
    return panel;
}

void Zobraz(QLabel* panel, const QString& text) {
    panel->setText(text);
    panel->repaint();
}

QComboBox* NovySeznam(const QString& objectName, const QStringList& items, int preset,
                      QWidget* parent) {
    auto* list = new QComboBox(parent);
    list->setObjectName(objectName);
    list->setEditable(false);
    list->addItems(items);
    Vyber(list, preset);
    return list;
}

void Vyber(QComboBox* list, int index) {
    list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
}

int StrToIntDef(const QString& text, int def) {
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : def;
}

bool VsechnaRozhrani() {
    const platform::IniFile ini(Dekl::SettingsPath());
    return ini.ReadInteger(QStringLiteral("Connection"), QStringLiteral("ShowInterfaces"), 0) == 1;
}

void NastavPismo() {
    const QString tahoma = QStringLiteral("Tahoma");
    if (!QFontDatabase::families().contains(tahoma, Qt::CaseInsensitive)) return;
    QFont font = QApplication::font();
    font.setFamily(tahoma);
    QApplication::setFont(font);
}

}  // namespace Ovladace
