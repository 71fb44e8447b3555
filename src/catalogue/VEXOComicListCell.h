#pragma once

#include "model/VEXOSearchListDTO.h"
#include "platform/TableViewCell.h"

namespace platform {
class ImageView;
class Label;
class RemoteImageView;
}
class VEXOFontView;

// A row of the search results: the framed cover with its mark, the name and
// the author with the searched keyword in green, how long ago the comic
// was updated and up to three lines of description.
class VEXOComicListCell : public platform::TableViewCell {
    Q_OBJECT
public:
    static constexpr int kNameTag = 12000;
    static constexpr int kAuthorTag = 12001;
    static constexpr int kNameMaxCount = 10;
    static constexpr int kAuthorMaxCount = 6;

    explicit VEXOComicListCell(const QString& reuseIdentifier, QWidget* parent = nullptr);

    void setSearchKey(const QString& searchKey) { m_searchKey = searchKey; }
    QString searchKey() const { return m_searchKey; }
    platform::ImageView* lineImage() const { return m_lineImage; }

    // Places the name and the author for the record (replacing those of an
    // earlier use of the row), then fills the rest.
    void layoutComicListCell(const VEXOSearchListDTO& record);
    void setComicListCell(const VEXOSearchListDTO& record);

    VEXOFontView* nameView() const;
    VEXOFontView* authorView() const;
    platform::RemoteImageView* comicCover() const { return m_comicCover; }
    platform::ImageView* dujiaImage() const { return m_dujiaImage; }
    platform::Label* gengxinLabel() const { return m_gengxinLabel; }
    platform::Label* descriptionLabel() const { return m_descriptionLabel; }

private:
    platform::RemoteImageView* m_comicCover = nullptr;
    platform::ImageView* m_dujiaImage = nullptr;
    platform::ImageView* m_lineImage = nullptr;
    platform::ImageView* m_divider = nullptr;
    platform::Label* m_authorCaption = nullptr;
    platform::Label* m_gengxinLabel = nullptr;
    platform::Label* m_descriptionLabel = nullptr;
    QString m_searchKey;
};
