// The controller operations of the test runs and the manual motor window, as replaceable
// functions: the windows use the link's own (Default), tests may put fakes in their place.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class TRunLink {
public:
    std::function<int(int unit, int& judgement)> ReadRunStatus;
    std::function<int(int unit, int program)> StartProgram;
    std::function<int(int unit)> EmergencyStop;
    std::function<bool(const int programs[32], bool wait)> StartPrograms;
    std::function<bool(const int flags[32])> StopPrograms;
    // Milliseconds of a monotonic clock (64 bits: it never wraps in practice).
    std::function<uint64_t()> Now;
    // Blocks the calling thread for ms milliseconds.
    std::function<void(int ms)> Sleep;

    // The operations of the global WinComms and the steady clock.
    static TRunLink Default();
    // The integer value of a cell or edit text; fallback when it is not a whole number.
    static int IntegerOf(const std::string& text, int fallback = 0);
};
