#include "PZKit/Foundation/KVO.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class Person : public pz::KVO {
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(int age READ age WRITE setAge NOTIFY ageChanged)
    Q_PROPERTY(QString nickname MEMBER nickname_)
public:
    QString name() const { return name_; }
    void setName(const QString& name)
    {
        name_ = name;
        emit nameChanged();
    }
    int age() const { return age_; }
    void setAge(int age)
    {
        if (age_ != age) {
            age_ = age;
            emit ageChanged(age);
        }
    }
signals:
    void nameChanged();
    void ageChanged(int age);

private:
    QString name_;
    int age_ = 1;
    QString nickname_;
};

class Employee : public Person {
    Q_OBJECT
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY roleChanged)
    Q_PROPERTY(int grade READ grade WRITE setGrade NOTIFY roleChanged)
public:
    QString title() const { return title_; }
    void setTitle(const QString& title)
    {
        title_ = title;
        emit roleChanged();
    }
    int grade() const { return grade_; }
    void setGrade(int grade)
    {
        grade_ = grade;
        emit roleChanged();
    }
signals:
    void roleChanged();

private:
    QString title_;
    int grade_ = 0;
};

struct Report {
    QString keyPath;
    QVariant newValue;
    QVariant oldValue;
    bool operator==(const Report&) const = default;
};

class KVOTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        employee.setValueChangedHandler([this](const QString& key, const QVariant& newValue, const QVariant& oldValue) {
            reports.push_back({ key, newValue, oldValue });
        });
    }
    Employee employee;
    std::vector<Report> reports;
};

TEST_F(KVOTest, PropertyNamesOwnClassFirst)
{
    EXPECT_EQ(pz::KVO::propertyNames(&Employee::staticMetaObject),
        QStringList({ "title", "grade", "name", "age", "nickname" }));
    EXPECT_EQ(pz::KVO::propertyNames(&Person::staticMetaObject), QStringList({ "name", "age", "nickname" }));
    EXPECT_TRUE(pz::KVO::propertyNames(&pz::KVO::staticMetaObject).isEmpty());
    EXPECT_TRUE(pz::KVO::propertyNames(&QObject::staticMetaObject).isEmpty());
}

TEST_F(KVOTest, ReportsChangesWithNewAndOldValues)
{
    employee.observeAllProperties(true);
    employee.setProperty("name", "Ann");
    employee.setProperty("name", "Bo");
    employee.setProperty("age", 30);
    employee.setProperty("age", 30); // unchanged: the class announces nothing
    employee.setProperty("nickname", "x"); // announces nothing
    const std::vector<Report> expected {
        { "name", "Ann", "" },
        { "name", "Bo", "Ann" },
        { "age", 30, 1 },
    };
    EXPECT_EQ(reports, expected);

    reports.clear();
    employee.observeAllProperties(false);
    employee.setProperty("name", "Cy");
    employee.setProperty("age", 31);
    EXPECT_TRUE(reports.empty());
}

TEST_F(KVOTest, ASignalSharedByTwoPropertiesReportsTheOneThatMoved)
{
    employee.observeAllProperties(true);
    employee.setProperty("title", "Lead");
    employee.setProperty("grade", 3);
    const std::vector<Report> expected {
        { "title", "Lead", "" },
        { "grade", 3, 0 },
    };
    EXPECT_EQ(reports, expected);
}

TEST_F(KVOTest, ObservationsCount)
{
    employee.observeAllProperties(false); // never observed: nothing happens
    employee.observeAllProperties(true);
    employee.observeAllProperties(true);
    employee.setName("Ann");
    EXPECT_EQ(reports.size(), 2u);
    employee.observeAllProperties(false);
    employee.setName("Bo");
    EXPECT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports.back(), (Report { "name", "Bo", "Ann" }));
    employee.observeAllProperties(false);
    employee.setName("Cy");
    EXPECT_EQ(reports.size(), 3u);
}

TEST_F(KVOTest, NoHandlerNoReport)
{
    employee.setValueChangedHandler({});
    employee.observeAllProperties(true);
    employee.setName("Ann");
    EXPECT_TRUE(reports.empty());
}

} // namespace

#include "KVOTest.moc"
