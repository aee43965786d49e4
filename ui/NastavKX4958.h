// The KX-4958 dialog TFormNastavKX4958 (RS-485 <=> RS-485 repeater).
#pragma once

#include "ui/NastavKX.h"

class TFormNastavKX4958 : public TFormNastavKX {
    Q_OBJECT

  public:
    explicit TFormNastavKX4958(QWidget* parent = nullptr);
};
