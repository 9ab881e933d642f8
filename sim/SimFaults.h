// Scripted faults of a simulated controller unit.
//
// Each fault kind is a SimFault: `next` makes the fault hit the next N frames it applies to
// (counted down one per affected frame, so retry counts can be tested exactly); `percent` is a
// chance (0..100) drawn from the unit's seeded random generator for every further frame it
// applies to. Both may be set; `next` is used up first.
//
// Which frames a fault applies to (a frame that the fault does not apply to does not count down
// its `next`):
//   drop           every request: the request is lost; a write is not applied; no answer
//   dropReply      every request: a write is applied, the answer is lost
//   nak            writes: answered 0x15 + sequence byte, memory untouched
//   badChecksum    reads: the reply's checksum byte is off by one
//   wrongSequence  reads and writes: the answer carries the request's sequence byte + 1
//   wrongUnit      reads: the reply names unit + 1
//   shortReply     reads: the reply carries `shortBy` fewer words than asked (at least 0)
//   oversize       reads and writes: `oversizeBytes` junk bytes follow the answer
//   otherAddress   reads and writes: the answer is sent from `otherAddressText` (same port);
//                  empty text means 127.a.b.254 of the unit's own network
//   delay          reads and writes: the answer leaves `delayMs` later (the server goes on
//                  serving other units meanwhile)
//   staleReply     reads: just before this read's answer, the unit's previous read answer
//                  (as built before any damage) goes out once more, as if the unit had been
//                  sent that earlier request twice; the own answer then follows 2 ms later;
//                  nothing when the unit has answered no read
// Broadcast (unit 255) frames are never subject to faults.
//
// The random generator is seeded with `seed` + unit number whenever faults are set, so a run
// with the same frames gives the same faults.
#pragma once

#include <cstdint>
#include <string>

struct SimFault {
    int next = 0;     // hit the next N frames this fault applies to
    int percent = 0;  // then hit each further such frame with this chance (0..100)
};

struct SimFaults {
    SimFault drop;
    SimFault dropReply;
    SimFault nak;
    SimFault badChecksum;
    SimFault wrongSequence;
    SimFault wrongUnit;
    SimFault shortReply;
    int shortBy = 1;
    SimFault oversize;
    int oversizeBytes = 1500;
    SimFault otherAddress;
    std::string otherAddressText;
    SimFault delay;
    int delayMs = 0;
    SimFault staleReply;
    uint32_t seed = 1;
};
