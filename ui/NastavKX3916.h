// The KX-3916 dialog TFormNastavKX3916 (RS-232 <=> RS-422/RS-485 converter).
#pragma once

#include "ui/NastavKX.h"

class TFormNastavKX3916 : public TFormNastavKX {
    Q_OBJECT

  public:
    explicit TFormNastavKX3916(QWidget* parent = nullptr);
};
