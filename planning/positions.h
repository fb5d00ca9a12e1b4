#pragma once
// One shot, one image: which of a plan's shots stand for the camera positions.
//
// A camera that records RAW and JPEG leaves two files of one shot (DJI_0001.DNG and
// DJI_0001.JPG); the import lists both, but a stitcher, the coverage and a Hugin
// project need the picture once, and Hugin's remapper cannot develop the RAW file.
// Bracketed exposures (AEB) of one position are fused before stitching, never placed
// as pictures of their own.
#include "plan.h"

#include <QVector>

// True for a shot whose file is a RAW file (.dng in any case) with a JPEG twin (the
// same path but for a .jpg extension in any case) among `shots`.
bool isRawTwin(const QVector<Shot>& shots, int index);

// The indices of the shots that are images of their own, in plan order: all but the
// RAW twins.
QVector<int> oneImagePerShot(const QVector<Shot>& shots);

// The camera positions, each the indices of its pictures in shooting order (several
// only for brackets). RAW twins are left out. Brackets are grouped as their numbers
// say (a position starts at bracket 1), except in an import that has RAW twins: the
// import counts brackets through every file of the folder, so there the remaining
// images are grouped by three in order.
QVector<QVector<int>> shotPositions(const QVector<Shot>& shots);

// The first picture of every position: what the coverage and a stitch count once.
QVector<int> oneImagePerPosition(const QVector<Shot>& shots);

// The shots at `indices`, in that order.
QVector<Shot> shotsAt(const QVector<Shot>& shots, const QVector<int>& indices);

// What the coverage of a plan counts: for an import, one image per position, seen
// with the lens its images name (their 35 mm equivalent focal length, as the Hugin
// project takes it) where they name one, so that the figures match what a stitch
// shows; a planned grid as it is.
Plan coveragePlanOf(const Plan& plan);
