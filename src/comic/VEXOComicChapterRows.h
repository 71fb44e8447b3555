#pragma once

#include "model/VEXOComicInfoDTO.h"
#include "model/VEXODownloadChapterDTO.h"
#include "model/VEXODownloadChapterInfoDTO.h"

#include <QList>

#include <functional>

// The comic page's chapter rows: the comic record's chapters merged with
// the comic's stored download rows.
namespace VEXOComicChapterRows {

// The download state of a stored row (the download engine's answer).
using StatusOf = std::function<int(const VEXODownloadChapterInfoDTO&)>;

// One row per chapter of the record, in list order. A chapter with a stored
// row of the same chapter id takes that row's state and percent; others
// show no download (0, 0 percent). Matching by id keeps each chapter's state
// on its own row when the server inserts, removes or reorders chapters.
QList<VEXODownloadChapterDTO> merge(const VEXOComicInfoDTO& record,
    const QList<VEXODownloadChapterInfoDTO>& stored, const StatusOf& statusOf);

// The stored row of a chapter id, if any.
const VEXODownloadChapterInfoDTO* storedRow(const QList<VEXODownloadChapterInfoDTO>& stored,
    const QString& chapterId);

} // namespace VEXOComicChapterRows
