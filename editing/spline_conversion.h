// Splines carry their corners as doubled points (a zero step) and compound
// curves a part table. Here: polylines and polygons (or the polyline parts
// of a compound curve) turned into splines that keep their sharp corners,
// and the repairs of shapes read from files: tiny steps of splines removed,
// shapes moved onto the ends of the sewing made on them.
#pragma once

#include "app/elements.h"

class CVRD42KDoc;

namespace sq5 {

// Points a + 1 .. b - 1 whose interior angle is at most the corner angle
// setting get a doubled point; a polyline becomes an open spline, a polygon
// a closed one (other kinds keep theirs). *inserted: the points added.
int ConvertToSplineWithCorners(CShape& shape, int a, int b, int* inserted);
// Every polyline part of a compound curve with enough points becomes a
// spline part. 1 when no part was converted, else 0.
int ConvertPolylinePartsToSplines(CShape& shape);
// Polylines of more than 2 points, polygons of more than 3 and the
// polyline parts of compound curves become splines. 0, or -1 after
// message 183.
int ConvertImportedShapesToSplines(CVRD42KDoc& doc);
// Steps a + 1 .. b below 2 units on both axes: the first after a normal
// step stays as a (0, 0) corner mark, the others go and their displacement
// moves into the next normal step. -1 (nothing removed) when the range
// holds no normal step. *removed: the points removed.
int RemoveCoincidentSplinePoints(CShape& shape, int a, int b, int* removed);
// "A spline holds no step of 2 units or more."
// RemoveCoincidentSplinePoints over every spline and spline part of the
// document. 0, or -1 after message 183.
int CleanSplineShapes(CVRD42KDoc& doc);
// The same without the message (the file readers refuse the file with it).
int CleanSplineShapesSilently(CVRD42KDoc& doc);
// Shapes whose stored ends differ from the ends of their first sewing
// element (the sewing read as one continuous stream from the origin) move
// onto it. 1 when a shape was corrected (message 465 once), else 0.
int SyncShapeEndsToSewing(CVRD42KDoc& doc);

}  // namespace sq5
