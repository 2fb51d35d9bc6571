/*
 * Tests the status dialog: its title, controls and starting state, how each value of SpinEdit1 is
 * decoded into lines of Memo1, that exec keeps the value between openings, and that emptying the
 * number empties the lines. Memo1 is rewritten on each change, so every check reads it right after
 * setting a value.
 */
#include "app/form_status.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

TEST(FormStatus, ControlsAndInitialState)
{
    TFormStatus form;
    EXPECT_EQ(form.windowTitle(), "Расшифровка статуса");
    form.show();
    // At least 327 x 168, larger when the font needs it; the memo docked at the bottom.
    EXPECT_GE(form.width(), 327);
    EXPECT_GE(form.height(), 168);
    EXPECT_EQ(form.findChild<QLabel*>("Label1")->text(), "Статус : ");
    EXPECT_EQ(form.findChild<QPushButton*>("Button1")->text(), "Закрыть");
    QSpinBox* spin = form.findChild<QSpinBox*>("SpinEdit1");
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->minimum(), 1);
    EXPECT_EQ(spin->maximum(), 255);
    EXPECT_EQ(spin->value(), 1);
    QPlainTextEdit* memo = form.findChild<QPlainTextEdit*>("Memo1");
    ASSERT_NE(memo, nullptr);
    EXPECT_TRUE(memo->isReadOnly());
    EXPECT_GE(memo->height(), 137);
    EXPECT_EQ(memo->geometry().bottom(), form.height() - 1);
    EXPECT_EQ(memo->width(), form.width());
    EXPECT_TRUE(memo->toPlainText().isEmpty());
}

TEST(FormStatus, DecodesEveryChange)
{
    const QString notSet = "Дата и время таймера не установлены.";
    const QString fault = "Неисправность таймера календаря.";
    // Bit 64 gives the not-set line and bit 32 the fault line, in that order; 224 is 96 plus bit
    // 128 and adds no line, and 128 or 31 alone give no text.
    const struct { int value; QString text; } cases[] = {
        {96, notSet + "\n" + fault},
        {64, notSet},
        {32, fault},
        {224, notSet + "\n" + fault},
        {128, ""},
        {31, ""},
    };
    TFormStatus form;
    for (const auto& c : cases) {
        form.SpinEdit1->setValue(c.value);
        EXPECT_EQ(form.Memo1->toPlainText(), c.text) << c.value;
    }
}

TEST(FormStatus, KeepsItsValueBetweenOpenings)
{
    TFormStatus form;
    const auto closeSoon = [&form] {
        // The single shot fires once the event loop of exec runs and clicks Close so exec returns;
        // it is queued before exec because exec blocks.
        QTimer::singleShot(0, &form, [&form] { form.Button1->click(); });
    };
    closeSoon();
    form.SpinEdit1->setValue(96);
    // Close rejects the dialog and hides it.
    EXPECT_EQ(form.exec(), QDialog::Rejected);
    EXPECT_FALSE(form.isVisible());

    closeSoon();
    form.exec();
    EXPECT_EQ(form.SpinEdit1->value(), 96);
    // After reopening, 96 still decodes to both lines.
    EXPECT_EQ(form.Memo1->toPlainText().split('\n').size(), 2);
}

TEST(FormStatus, ClearingTheNumberEmptiesTheLines)
{
    TFormStatus form;
    form.SpinEdit1->setValue(96);
    ASSERT_FALSE(form.Memo1->toPlainText().isEmpty());
    form.SpinEdit1->selectAll();
    // With the whole text selected, Backspace leaves the field empty, and an empty field must
    // clear the memo.
    QTest::keyClick(form.SpinEdit1, Qt::Key_Backspace);
    ASSERT_TRUE(form.SpinEdit1->text().isEmpty());
    EXPECT_TRUE(form.Memo1->toPlainText().isEmpty()) << form.Memo1->toPlainText().toStdString();
    // Typed again, the number decodes as it stands.
    QTest::keyClicks(form.SpinEdit1, QStringLiteral("32"));
    EXPECT_EQ(form.Memo1->toPlainText(), QStringLiteral("Неисправность таймера календаря."));
}
