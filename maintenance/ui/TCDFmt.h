// The date format window ("Format", global CDFmt): a unit's date format word "R000008"
// ("yymmdd", "ddmmyy", "mmddyy").
#pragma once

#include <QWidget>
#include <memory>

#include "shell/ui/TFeatureFrame.h"

namespace Ui {
class TCDFmt;
}

class TCDFmt : public QWidget {
    Q_OBJECT
public:
    static constexpr int MenuTag = 6022;

    explicit TCDFmt(QWidget* owner);
    ~TCDFmt() override;

    // 0 Transmit, 1 Receive, 2 Close.
    void BitBtnClick(int tag);
    int Unit() const;
    int Format() const;

private:
    std::unique_ptr<Ui::TCDFmt> ui;
    TFeatureFrame frame_;
};

extern TCDFmt* CDFmt;
