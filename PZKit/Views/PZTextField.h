#pragma once

// A text field whose text is centred vertically in its frame, with the field editor placed exactly over the
// centred text. One scrolling line by default; lineFeed wraps the text instead. Made editable. A field that
// is not editable lets clicks through to its superview.

#include "Platform/AppKit/TextField.h"

namespace pz {

class PZTextField : public platform::TextField {
    Q_OBJECT
public:
    explicit PZTextField(const QRectF& frame = {});

    bool lineFeed() const { return lineFeed_; }
    // Wrapped lines (true) or one scrolling line (false).
    void setLineFeed(bool lineFeed);

    void mouseDown(const platform::Event& event) override;
    void mouseDragged(const platform::Event& event) override;
    void mouseUp(const platform::Event& event) override;

private:
    bool lineFeed_ = false;
};

} // namespace pz
