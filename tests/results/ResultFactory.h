// Results for the result database tests.
#pragma once

#include <cmath>
#include <cstring>
#include <memory>
#include <random>

#include "link/ZEVWAVE.h"
#include "results/TDBModule.h"
#include "support/TestDates.h"

namespace testresults {

using testsupport::at;

// A numerical result with every field set.
inline ZEVNUME numerical(int unit, int index, double dttm) {
    ZEVNUME n;
    n.SpNo = int16_t(unit);
    n.NoJudgeMask = 0x1234;
    n.PrNo = 5;
    n.EStep = 7;
    n.EndItem = 2;
    for (int i = 0; i < 12; ++i) n.Values[i] = float(i * 1.25 + 0.5);
    n.TR[0] = 1.5f;
    n.TR[1] = -2.25f;
    n.TR[2] = 33.75f;
    n.CycleTime = 4.5f;
    n.ITorque = 6.25f;
    n.IN = 3;
    n.OUT = 4;
    n.Indx = index;
    n.JudgeBits[0] = 0x0102;
    n.JudgeBits[3] = 0x8001;
    n.TJud = 1;
    std::strcpy(n.ModelType, "MODEL-A");
    std::strcpy(n.SerialNo, "SN0001");
    n.StationNo = 42;
    std::strcpy(n.WorkPosName, "POS1");
    n.Dttm = dttm;
    return n;
}

// A result with n wave samples: slow ramps with some structure on each channel.
inline std::unique_ptr<ZEVWAVE> withWave(int unit, int index, double dttm, int n) {
    auto w = std::make_unique<ZEVWAVE>();
    w->Nume = numerical(unit, index, dttm);
    w->Nume.WaveCnt = int16_t(n);
    for (int i = 0; i < 8; ++i) {
        w->HeaderValues[i] = float(i) + 0.5f;
        w->HeaderWords[i] = int16_t(100 + i);
    }
    w->HeaderWords[ZEVWAVE::IntervalWord] = 2;
    w->HeaderWords[ZEVWAVE::SampleCountWord] = int16_t(n);
    for (int i = 0; i < n; ++i) {
        w->Ch[0][i] = float(i * 0.05 + std::sin(i / 50.0));
        w->Ch[1][i] = float(i * 0.3);
        w->Ch[2][i] = float(std::cos(i / 30.0) * 2.0);
        w->Ch[3][i] = float(-0.001 * i);
    }
    return w;
}

// Stores n numerical results made by make(i) into file in one transaction (fast enough for
// files of many thousand rows); true when all were stored.
template <typename Make>
bool fillFile(TDBModule& db, const std::string& file, int n, Make make) {
    db.PrepareFile(file);
    MDBFIND table;
    bool ok = db.OpenTable(file, table) && db.ExecuteOn(table, {"BEGIN", {}});
    auto w = std::make_unique<ZEVWAVE>();
    for (int i = 0; ok && i < n; ++i) {
        w->Nume = make(i);
        ok = db.ExecuteOn(table, db.BuildInsertSql(*w));
    }
    ok = ok && db.ExecuteOn(table, {"COMMIT", {}});
    db.CloseTable(table);
    return ok;
}

}  // namespace testresults
