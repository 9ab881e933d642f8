// Waves of the wave window tests: 50 samples at 10 ms rising in a straight line from 0 to the
// given angle and torque, a program 1 result judged OK.
#pragma once

#include <memory>

#include "link/ZEVWAVE.h"

inline std::unique_ptr<ZEVWAVE> RisingWave(int unit, int index, float maxAngle, float maxTorque) {
    auto w = std::make_unique<ZEVWAVE>();
    w->Nume.SpNo = int16_t(unit);
    w->Nume.PrNo = 1;
    w->Nume.Indx = index;
    w->Nume.TJud = 1;
    w->Nume.Dttm = 42500.5 + index * 0.001;
    w->HeaderWords[ZEVWAVE::SampleCountWord] = 50;
    w->HeaderWords[ZEVWAVE::IntervalWord] = 10;
    for (int i = 0; i < 50; ++i) {
        w->Ch[ZEVWAVE::Angle][i] = maxAngle * float(i) / 49.0f;
        w->Ch[ZEVWAVE::Torque][i] = maxTorque * float(i) / 49.0f;
    }
    return w;
}
