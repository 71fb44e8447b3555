#pragma once

// The download state of a chapter row (`downloadStatus` of
// VEXODownloadChapterDTO, and what the download engine answers for a stored
// download row).
enum VEXODownloadChapterStatus : int {
    // No download record (comic page rows only); the row offers a download.
    VEXODownloadChapterStatusNotDownloaded = 0,
    // The head of the download queue.
    VEXODownloadChapterStatusDownloading = 1,
    // Waiting in the download queue.
    VEXODownloadChapterStatusWaiting = 2,
    // Paused, or stored but not queued.
    VEXODownloadChapterStatusPaused = 3,
    VEXODownloadChapterStatusFinished = 4,
};
