#pragma once

// The catalogue's filter values. They travel as plain integers in the list
// records, the list requests and the list screens; the request texts come
// from VEXOInkfoxIpadWebServiceUtility.

// Which one of the four filters a list request carries.
enum VEXOComicCategory : int {
    VEXOComicCategoryTheme = 0,
    VEXOComicCategoryType = 1,
    VEXOComicCategorySerial = 2,
    VEXOComicCategorySort = 3,
};

enum VEXOComicType : int {
    VEXOComicTypeBoys = 1,
    VEXOComicTypeGirls = 2,
    VEXOComicTypeDanmei = 4,
    VEXOComicTypePictureBook = 8,
};

// The ten themes of the theme menu are flags; 512 is known to the request
// texts only.
enum VEXOComicTheme : int {
    VEXOComicThemeFunny = 1,
    VEXOComicThemeFantasy = 2,
    VEXOComicThemeLife = 4,
    VEXOComicThemeLove = 8,
    VEXOComicThemeAction = 16,
    VEXOComicThemeScienceFiction = 32,
    VEXOComicThemeWar = 64,
    VEXOComicThemeMystery = 128,
    VEXOComicThemeHorror = 256,
    VEXOComicThemeSports = 513,
};

enum VEXOComicSerial : int {
    VEXOComicSerialOngoing = 0,
    VEXOComicSerialFinished = 1,
};

enum VEXOComicSort : int {
    VEXOComicSortUpdate = 0,
    VEXOComicSortChapters = 1,
    VEXOComicSortTucao = 2, // also the home screen's "new" tab
    VEXOComicSortFavourites = 3,
    VEXOComicSortRating = 4,
    VEXOComicSortWeekly = 5, // also the home screen's "hot" tab
    VEXOComicSortTotal = 6,
    VEXOComicSortTickets = 7,
};

enum VEXOComicAccredit : int {
    VEXOComicAccreditNone = 0,
    VEXOComicAccreditExclusive = 1,
    VEXOComicAccreditSigned = 2,
};
