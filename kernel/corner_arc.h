// Rounding one corner of a polyline, polygon or compound curve with a
// circular arc tangent to both legs. The result is a compound curve.
#pragma once

#include "kernel/kernel_types.h"

// kind 1, 4, 7 or 8; cornerNumber is the corner's vertex index plus one;
// radius in machine units. On success *listOut (a relative list of *nOut
// points) and *segmentsOut (*segCountOut entries) are new arrays (malloc).
// Results: 10 bad kind, corner or radius (also a radius too large for the
// legs); 2 collinear legs or a degenerate arc; 3 no memory.
KernelResult RoundCornerAtIndex(int kind, int n, const IntPoint* points, int segCount,
                                const ShapeSegment* segments, int cornerNumber, int radius,
                                int* nOut, IntPoint** listOut, int* segCountOut,
                                ShapeSegment** segmentsOut);

// Tangent points T1 (on leg V-P), T2 (on leg V-Q) and middle point M of the
// arc of the given radius in the corner P-V-Q.
KernelResult ComputeCornerArc(IntPoint P, IntPoint V, IntPoint Q, int radius, IntPoint* T1,
                              IntPoint* M, IntPoint* T2);
