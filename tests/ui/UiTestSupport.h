// Helpers of the window tests: a message-box recorder that answers instead of the user.
#pragma once

#include <QList>

#include "shell/ui/TMsge.h"

class MessageRecorder {
public:
    explicit MessageRecorder(int answer = TMsge::IDYES) : answer_(answer) {
        TMsge::Hook = [this](const TMsge::Box& b) {
            boxes.append(b);
            return answer_;
        };
    }
    ~MessageRecorder() { TMsge::Hook = nullptr; }
    void setAnswer(int a) { answer_ = a; }
    bool shown(int number) const {
        for (const auto& b : boxes)
            if (b.number == number) return true;
        return false;
    }
    QList<TMsge::Box> boxes;

private:
    int answer_;
};
