import QtQuick 2.5
import QtQuick.XmlListModel 2.0

// The jobs of a job-list document of the controller, with the roles the job pages read.
XmlListModel {
    query: "/jobs/job"
    XmlRole { name: "jobname"; query: "jobName/string()" }
    XmlRole { name: "_isC1InsteadOfDCP"; query: "isC1InsteadOfDCP/string()" }
    XmlRole { name: "_isEnabled"; query: "boolean(@enabled)" }
    // "model" would hide the delegates' own model object
    XmlRole { name: "cameraModel"; query: "model/string()" }
    XmlRole { name: "reference"; query: "referenceName/string()" }
    XmlRole { name: "profileType"; query: "profileType/string()" }
    XmlRole { name: "calculationSet"; query: "calculationSet/string()" }
    XmlRole { name: "qcSet"; query: "qcSet/string()" }
    XmlRole { name: "targetIcon"; query: "targetIcon/string()" }
    XmlRole { name: "targetTint"; query: "targetTint/string()" }
    XmlRole { name: "_targetsCount"; query: "targetsCount/string()" }
    XmlRole { name: "_currentTargetIndex"; query: "currentTargetIndex/string()" }
}
