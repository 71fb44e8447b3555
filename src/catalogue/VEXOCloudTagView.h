#pragma once

#include "model/VEXOCloudTagDTO.h"
#include "platform/DelegatePointer.h"
#include "platform/ImageButton.h"

#include <QList>
#include <QRandomGenerator>
#include <QWidget>

#include <optional>

class VEXOCloudTagViewDelegate {
public:
    virtual ~VEXOCloudTagViewDelegate() = default;
    // A keyword of the cloud was tapped.
    virtual void enterComicList(const QString& keyword) = 0;
};

// A keyword of the cloud: white text on its bubble picture, wrapped onto as
// many lines as the keyword measures.
class VEXOCloudTagButton : public platform::ImageButton {
    Q_OBJECT
public:
    using platform::ImageButton::ImageButton;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The search screen's hot-keyword cloud: up to ten keywords in random order,
// each on a bubble of a random size, scattered over the panel in one
// column that runs down from the top. A layout whose last keyword ends
// below the panel is drawn again, at most kMaxPasses times; the last pass
// is then pressed together so that it fits (keywords that cannot fit even
// so stay hidden).
class VEXOCloudTagView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxKeywords = 10;
    static constexpr int kFirstButtonTag = 1001;
    static constexpr int kMaxPasses = 20;

    explicit VEXOCloudTagView(const QRect& frame, QWidget* parent = nullptr);

    void setDelegate(VEXOCloudTagViewDelegate* delegate) { m_delegate.reset(delegate); }
    QList<VEXOCloudTagDTO> comicCloudTagList() const { return m_comicCloudTagList; }
    void setComicCloudTagList(const QList<VEXOCloudTagDTO>& list) { m_comicCloudTagList = list; }
    int cloudToOrientation() const { return m_cloudToOrientation; }

    // Draws the cloud for the orientation.
    void cloudViewToOrientation(int orientation);
    void drewCloudView();
    // Gives the button the bubble and font of a random style and the size
    // of the keyword in that font.
    void getWidthAndBackgroundImageOfTagBtn(platform::ImageButton* button, const VEXOCloudTagDTO& tag);
    // A keyword's action.
    void cloudTagClick(platform::ImageButton* button);

    // The keyword button of a position (tags 1001 to 1010), if made.
    platform::ImageButton* tagButton(int position) const;
    // The lowest edge a layout may reach: 950 in portrait and 700 in
    // landscape, and never below the panel.
    int heightLimit() const;
    // How many passes the last drawing took.
    int lastPassCount() const { return m_lastPasses; }

    // Tests fix the seed of the next drawings; none seeds from the clock.
    static void setRandomSeed(std::optional<quint32> seed);

private:
    quint32 draw();
    void fitLastPass(int count);

    platform::DelegatePointer<VEXOCloudTagViewDelegate> m_delegate;
    QList<VEXOCloudTagDTO> m_comicCloudTagList;
    int m_cloudToOrientation = 0;
    QRandomGenerator m_random;
    int m_lastPasses = 0;
};
