// The KX-4916 dialog TFormNastavKX4916 (RS-422 <=> RS-422/RS-485 converter).
#pragma once

#include "ui/NastavKX.h"

class TFormNastavKX4916 : public TFormNastavKX {
    Q_OBJECT

  public:
    explicit TFormNastavKX4916(QWidget* parent = nullptr);
};
