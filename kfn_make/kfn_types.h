// Shared state of one buttonhole run: the three arrays, the pitch record,
// the status codes and the generator context that every builder receives.
#pragma once

#include <cstddef>
#include <cstdint>

// Array sizes of one run.
constexpr int kPatternCount = 68;           // PatternData
constexpr int kMemoryCount = 28;            // MemoryData
constexpr int kBufferWords = 25000;         // G_SewingPatternData
constexpr std::size_t kBufferLimitWord = 24990;  // last word a record may start at
constexpr int kKnifeListSize = 100;         // MesPY
constexpr int kChangedPairsMax = 88;

// Status word of the result file.
constexpr int16_t kStatusOk = 0;
constexpr int16_t kStatusOffsetsDoNotFit = 496;   // flowing bar-tack offsets
constexpr int16_t kStatusKnifeTooLarge = 497;     // knife larger than the cut
constexpr int16_t kStatusBadParameter = 498;      // a value that cannot be sewn
                                                   // (pitch <= 0, counts beyond
                                                   // the tables, knife <= 200...)
constexpr int16_t kStatusNoBuilder = 499;         // shape number without builder
constexpr int16_t kStatusNotBuilt = 990;          // builder not available yet
constexpr int16_t kStatusBufferFull = 999;        // record stream reached the limit

// Record codes of the stream.
constexpr uint16_t kCodeStartMark = 0x807D;
constexpr uint16_t kCodeSewPoint = 0x803F;
constexpr uint16_t kCodeMovePoint = 0x807E;
constexpr uint16_t kCodeKnifeDrop = 0x80E2;
constexpr uint16_t kCodeTrimMark = 0x80E0;
constexpr uint16_t kCodeEndMark = 0x80FD;
constexpr uint16_t kDroppedWord = 0xFFFF;  // record removed by the post-pass

// The overcast width and the four pitches (pitches in length units).
struct MPD {
    int16_t w = 0;    // pattern parameter 5
    float p7 = 0;     // parallel-section pitch, P7 / 10
    float p21 = 0;    // bar-tack pitch, P21 / 10
    float p65 = 0;    // generic up pitch, P65 / 10
    float p67 = 0;    // generic down pitch, P67 / 10
};

// The point the emitters copy into a record.
struct CurrentPointRecord {
    int16_t Y = 0;
    int16_t X = 0;
    int16_t Speed = 0;
    int16_t Knife = 0;
    uint8_t Kind = 0;
};

// An end-ellipse record: centre Y and three pairs of semi-axes.
struct EllipseRecord {
    int16_t CentreY = 0;
    double OuterY = 0;      // outer Y semi-axis
    double InnerY = 0;      // inner Y semi-axis
    double LeftOuterX = 0;
    double LeftInnerX = 0;
    double RightOuterX = 0;
    double RightInnerX = 0;
};

// Parameters reported back to the main program.
struct ChangedParameterList {
    int16_t pKosu = 0;
    int16_t mKosu = 0;
    int16_t Pairs[kChangedPairsMax][2] = {};
};

// Everything one generator owns for its call, handed by reference to every
// builder. Builders read and write the current point, the write position and
// the knife cursor here; the arrays belong to main.
struct KfnContext {
    int16_t* PatternData = nullptr;   // 68 pattern parameters
    int16_t* MemoryData = nullptr;    // 28 memory data
    int16_t* Buffer = nullptr;        // 25,000 words; word 0 is the status
    MPD M_PD;
    int16_t MeanSlotWidth = 0;

    std::size_t pPatternData_Now = 1;  // word index of the next record
    int16_t Zahyou_Y = 0;
    int16_t Zahyou_X = 0;
    CurrentPointRecord CurrentPoint;

    int16_t MesPY[kKnifeListSize] = {};
    int16_t MesPY_Cnt = 0;
    int16_t MesPY_End = -1;

    int16_t TomeEndY = 0;
    int16_t GjMaEndY = 0;
    int16_t GjCnt = 0;
    int16_t h_kasaLl = 0, h_kasaLr = 0, h_kasaRl = 0, h_kasaRr = 0;
    float LUEndY = 0;
    int16_t GenericBandWidth = 0;

    // Square ends and straight bar-tack.
    int16_t BarLeftX = 0;
    int16_t BarRightX = 0;

    // Eyelet family.
    int16_t EyeletCentreDistance = 0;
    double SetnY = 0;
    double SesLeftSetnX = 0, SesLeftKata = 0;
    double SesRightSetnX = 0, SesRightKata = 0;

    // Curved ends.
    EllipseRecord EndEllipse;
    int16_t FirstEndSides[2] = {};    // left half, right half
    EllipseRecord SecondEndEllipse;
    int16_t SecondEndSides[2] = {};   // right half, left half

    ChangedParameterList Changed;

    // Pattern parameter n (1 to 68).
    int16_t P(int n) const { return PatternData[n - 1]; }
    int16_t& Pref(int n) { return PatternData[n - 1]; }
    int16_t Shape() const { return PatternData[0]; }
    int16_t& Status() { return Buffer[0]; }
    bool Failed() const { return Buffer[0] != 0; }
    bool KnivesRemain() const { return MesPY_Cnt <= MesPY_End; }
};
