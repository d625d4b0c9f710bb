#pragma once

#include <QLabel>
#include <QPoint>

class QMimeData;
class QUrl;

class CLogProcessor;

/** The picture the user drags into an e-mail: a drag writes the report of all logs into the
 *  user's private temporary folder and drags that file as a file URL. Main thread only; the
 *  processor is not owned. */
class CDragExportObject : public QLabel
{
public:
    explicit CDragExportObject(QWidget* parent);

    /** Turns dragging on or off; the caption is white when on, dark grey when off. */
    void setDragEnabled(bool enabled);
    bool isDragEnabled() const { return m_dragEnabled; }
    void setLogProcessor(CLogProcessor* processor) { m_processor = processor; }
    CLogProcessor* logProcessor() const { return m_processor; }
    QLabel* captionLabel() const { return m_caption; }

    /** The URL dragged for the file at \a path: a proper file URL of its absolute path. */
    static QUrl dragUrl(const QString& path);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

    /** Writes the report and returns the path of the file, empty when that failed. */
    virtual QString exportForDrag();
    /** Runs the drag of \a mimeData (taking it) until the drop or cancel. */
    virtual void startDrag(QMimeData* mimeData);
    /** Tells the user the report could not be written. */
    virtual void showExportFailure();

private:
    bool m_dragEnabled = true;
    QPoint m_pressPosition;
    CLogProcessor* m_processor = nullptr;
    QLabel* m_caption;
};
